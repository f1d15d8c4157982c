"""Writes pictures as scenes in the toolkit's text form: rectangles,
ellipses, SVG paths and texts with solid or gradient fills, drawn by
vgrender at build time. Coordinates are pixels of the picture."""


def colour(c):
    """'#RRGGBB' or '#AARRGGBB' to the stream's '#AARRGGBB'."""
    c = c.lstrip('#').upper()
    return "'#" + ('FF' + c if len(c) == 6 else c) + "'"


def num(v):
    text = ('%.3f' % v).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


class Gradient:
    """A linear gradient from (x0, y0) to (x1, y1) in the shape's unit box, or a radial one."""

    def __init__(self, stops, start=(0, 0), stop=(0, 1), radial=False):
        self.stops, self.start, self.stop, self.radial = stops, start, stop, radial

    def lines(self, prefix):
        out = [prefix + '.Style = vgBrushGradient', prefix + '.Gradient.Points = <']
        for offset, c in self.stops:
            out += ['  item', '    Color = ' + colour(c)]
            if offset:
                out.append('    Offset = ' + num(offset))
            out.append('  end')
        out[-1] += '>'
        if self.radial:
            out.append(prefix + '.Gradient.Style = vgRadialGradient')
        else:
            out += [prefix + '.Gradient.StartPosition.X = ' + num(self.start[0]),
                    prefix + '.Gradient.StartPosition.Y = ' + num(self.start[1]),
                    prefix + '.Gradient.StopPosition.X = ' + num(self.stop[0]),
                    prefix + '.Gradient.StopPosition.Y = ' + num(self.stop[1])]
        return out


def vertical(top, bottom):
    return Gradient([(0, top), (1, bottom)])


def horizontal(left, right):
    return Gradient([(0, left), (1, right)], (0, 0), (1, 0))


def paint(fill, stroke=None, width=1, join=None, cap=None):
    out = []
    if fill is None:
        out.append('Fill.Style = vgBrushNone')
    elif isinstance(fill, Gradient):
        out += fill.lines('Fill')
    else:
        out.append('Fill.Color = ' + colour(fill))
    if stroke is None:
        out.append('Stroke.Style = vgBrushNone')
    else:
        out.append('Stroke.Color = ' + colour(stroke))
        if width != 1:
            out.append('StrokeThickness = ' + num(width))
        if join:
            out.append('StrokeJoin = ' + join)
        if cap:
            out.append('StrokeCap = ' + cap)
    return out


class Scene:
    def __init__(self, name, width, height):
        self.name, self.width, self.height, self.items = name, width, height, []

    def add(self, cls, props, extra=None):
        self.items.append((cls, props, extra or []))

    def rect(self, x, y, w, h, fill, stroke=None, width=1, radius=0, opacity=None):
        props = ['Position.Point = \'(%s,%s)\'' % (num(x), num(y)), 'Width = ' + num(w), 'Height = ' + num(h)]
        props += paint(fill, stroke, width)
        if radius:
            props += ['xRadius = ' + num(radius), 'yRadius = ' + num(radius)]
        if opacity is not None:
            props.append('Opacity = ' + num(opacity))
        self.add('TvgRectangle', props)

    def ellipse(self, x, y, w, h, fill, stroke=None, width=1, opacity=None):
        props = ['Position.Point = \'(%s,%s)\'' % (num(x), num(y)), 'Width = ' + num(w), 'Height = ' + num(h)]
        props += paint(fill, stroke, width)
        if opacity is not None:
            props.append('Opacity = ' + num(opacity))
        self.add('TvgEllipse', props)

    def path(self, d, fill, stroke=None, width=1, join='vgJoinRound', cap='vgCapRound', opacity=None, clip=None):
        # Drawn where its coordinates say, relative to the clip rectangle (the
        # whole picture by default) that the shape covers, moved by half the
        # outline because a stroked shape insets its rectangle.
        inset = width / 2 if stroke else 0
        x, y, w, h = clip or (0, 0, self.width, self.height)
        props = ['Position.Point = \'(%s,%s)\'' % (num(x - inset), num(y - inset)),
                 'Width = ' + num(w + 2 * inset), 'Height = ' + num(h + 2 * inset),
                 'WrapMode = vgPathOriginal', 'Data.Data = \'%s\'' % d]
        props += paint(fill, stroke, width, join if stroke else None, cap if stroke else None)
        if opacity is not None:
            props.append('Opacity = ' + num(opacity))
        self.add('TvgPath', props)

    def polygon(self, points, fill, stroke=None, width=1, opacity=None):
        self.polygons([points], fill, stroke, width, opacity=opacity)

    def polygons(self, shapes, fill, stroke=None, width=1, opacity=None, clip=None):
        """Several closed figures in one path; with clip (x, y, w, h) only
        what lies inside that rectangle shows."""
        ox, oy = (clip[0], clip[1]) if clip else (0, 0)
        d = ' '.join('M ' + ' L '.join('%s,%s' % (num(x - ox), num(y - oy)) for x, y in points) + ' Z'
                     for points in shapes)
        self.path(d, fill, stroke, width, opacity=opacity, clip=clip)

    def line(self, x0, y0, x1, y1, stroke, width=1, opacity=None):
        self.path('M %s,%s L %s,%s' % (num(x0), num(y0), num(x1), num(y1)), None, stroke, width, opacity=opacity)

    def text(self, x, y, w, h, text, size, fill, bold=False, align='vgTextAlignNear', family='DejaVu Sans'):
        props = ['Position.Point = \'(%s,%s)\'' % (num(x), num(y)), 'Width = ' + num(w), 'Height = ' + num(h),
                 'Text = \'%s\'' % text.replace("'", "''"), 'Font.Family = \'%s\'' % family,
                 'Font.Size = ' + num(size), 'HorzTextAlign = ' + align, 'WordWrap = False',
                 'Fill.Color = ' + colour(fill)]
        if bold:
            props.append('Font.Style = vgFontBold')
        self.add('TvgText', props)

    def render(self):
        out = ['object %s: TvgScene' % self.name, '  Fill.Style = vgBrushSolid', "  Fill.Color = '#00000000'",
               '  Transparency = True', '  object Root: TvgLayout', '    Align = vaClient']
        for cls, props, _ in self.items:
            out.append('    object ' + cls)
            out += ['      ' + p for p in props]
            out.append('    end')
        out += ['  end', 'end']
        return '\r\n'.join(out) + '\r\n'
