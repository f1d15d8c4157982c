#!/usr/bin/env python3
"""Writes a licence text (UTF-8, one paragraph a line) as RTF.

Lines starting with "# " are the title, "= " the subtitle, "## " section
headings and "* " the closing note; other lines are body paragraphs. Every
character outside ASCII is written as \\uN with "?" for readers without
Unicode, so the RTF itself is plain ASCII.

usage: text-to-rtf.py LICEN.txt LICEN.rtf
"""
import sys


def escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '\\{}':
            out.append('\\' + ch)
        elif code < 128:
            out.append(ch)
        else:
            for unit in ch.encode('utf-16-le').hex(' ', 2).split():
                value = int.from_bytes(bytes.fromhex(unit), 'little')
                out.append('\\u%d?' % (value - 65536 if value > 32767 else value))
    return ''.join(out)


STYLES = {
    '# ': r'\pard\qc\sb0\sa60\b\fs30 ',
    '= ': r'\pard\qc\sb0\sa360\fs22 ',
    '## ': r'\pard\ql\keepn\sb240\sa80\b\fs21 ',
    '* ': r'\pard\qj\sb240\sa0\i\fs20 ',
}
BODY = r'\pard\qj\sb0\sa120\fs20 '


def convert(lines):
    out = [r'{\rtf1\ansi\ansicpg1252\deff0\uc1',
           r'{\fonttbl{\f0\fswiss\fcharset0 DejaVu Sans;}}',
           r'{\colortbl;\red0\green0\blue0;}',
           r'{\*\generator text-to-rtf;}',
           r'\viewkind4\f0\fs20']
    for line in lines:
        line = line.rstrip('\n')
        if not line:
            continue
        style = BODY
        for prefix in ('## ', '# ', '= ', '* '):
            if line.startswith(prefix):
                style, line = STYLES[prefix], line[len(prefix):]
                break
        out.append('{' + style + escape(line) + r'\par}')
    out.append('}')
    return '\r\n'.join(out) + '\r\n'


if __name__ == '__main__':
    with open(sys.argv[1], encoding='utf-8') as source:
        text = convert(source)
    with open(sys.argv[2], 'w', encoding='ascii', newline='') as target:
        target.write(text)
