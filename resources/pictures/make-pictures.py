#!/usr/bin/env python3
"""Writes the installer's pictures as scene files (PIC*.txt) beside this
script; the build draws each with vgrender into a PNG of the size listed in
resources/CMakeLists.txt. Run it again after changing a picture here.

usage: make-pictures.py
"""
import math
import os

from scenekit import Gradient, Scene, horizontal, vertical

HERE = os.path.dirname(os.path.abspath(__file__))

ORANGE_LIGHT, ORANGE, ORANGE_DARK = '#F4B860', '#D08A2C', '#9E5F14'
BLUE_LIGHT, BLUE, BLUE_DARK = '#6AA6E4', '#3D7FC4', '#245A94'
NAVY = '#1F2833'
INK = '#2E3A48'


def mid(a, b):
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def cube(s, cx, cy, size, top, left, right, joint='#55FFFFFF', joints=2, joint_width=1):
    """An isometric cube whose faces are tiled joints x joints."""
    k = size * math.sqrt(3) / 2
    t, ur, lr = (cx, cy - size), (cx + k, cy - size / 2), (cx + k, cy + size / 2)
    b, ll, ul, c = (cx, cy + size), (cx - k, cy + size / 2), (cx - k, cy - size / 2), (cx, cy)
    faces = [([t, ur, c, ul], top), ([ul, c, b, ll], left), ([c, ur, lr, b], right)]
    for points, fill in faces:
        s.polygon(points, fill)
    for points, _ in faces:
        p0, p1, p2, p3 = points
        for i in range(1, joints):
            f = i / joints
            s.line(*lerp(p0, p1, f), *lerp(p3, p2, f), joint, joint_width)
            s.line(*lerp(p0, p3, f), *lerp(p1, p2, f), joint, joint_width)


def mark(s, cx, cy, size):
    """The maker's mark: a tiled cube in the orange of the window chrome."""
    cube(s, cx, cy, size, vertical(ORANGE_LIGHT, '#E9A447'), vertical(ORANGE, '#C07A22'),
         vertical(ORANGE_DARK, '#8A5010'), '#66FFFFFF', 2, max(size / 18, 0.8))


# The line under the maker's name (the catalogue's name) is a text of the
# windows, in the user's language; the logos leave its place free at (49, 28).
def logo():
    s = Scene('PICLOGO', 220, 48)
    mark(s, 22, 24, 17)
    s.text(48, 5, 170, 24, 'Pelvorin', 19, '#FFFFFF', bold=True)
    return s


def logo_on_light():
    """The logo for light backgrounds (the final page)."""
    s = Scene('PICLOGOLIGHT', 220, 48)
    mark(s, 22, 24, 17)
    s.text(48, 5, 170, 24, 'Pelvorin', 19, INK, bold=True)
    return s


def emblem():
    s = Scene('PICEMBLEM', 150, 150)
    s.ellipse(3, 3, 144, 144, Gradient([(0, '#FFFFFF'), (1, '#E6EBF1')]), '#D8DEE6', 1.5)
    s.ellipse(11, 11, 128, 128, None, ORANGE, 3)
    s.ellipse(38, 106, 74, 16, Gradient([(0, '#00000000'), (1, '#40000000')], radial=True))
    mark(s, 75, 73, 42)
    return s


def chrome_button(name, glyph):
    s = Scene(name, 28, 28)
    s.rect(0.5, 0.5, 27, 27, vertical('#2AFFFFFF', '#12FFFFFF'), '#40FFFFFF', 1, 5)
    glyph(s)
    return s


def close_icon():
    return chrome_button('PICCLOSE', lambda s: (s.line(9.5, 9.5, 18.5, 18.5, '#FFFFFF', 2.2),
                                                s.line(18.5, 9.5, 9.5, 18.5, '#FFFFFF', 2.2)))


def minimise_icon():
    return chrome_button('PICMINIMIZE', lambda s: s.line(9, 18, 19, 18, '#FFFFFF', 2.2))


def question():
    s = Scene('PICQUESTION', 48, 48)
    s.ellipse(2, 3, 44, 44, '#22000000')
    s.ellipse(2, 2, 44, 44, vertical(BLUE_LIGHT, BLUE_DARK), '#1D4F85', 1)
    s.path('M 8,20 C 10,9 38,9 40,20 C 33,16 15,16 8,20 Z', '#30FFFFFF')
    s.path('M 18.5,18.5 C 18.5,13 29.5,12 29.5,18.5 C 29.5,23 24,23 24,28', None, '#FFFFFF', 4.2)
    s.ellipse(21.4, 31.8, 5.2, 5.2, '#FFFFFF')
    return s


def warning():
    s = Scene('PICWARNING', 48, 48)
    triangle = 'M 24,5 C 25.6,5 26.6,5.8 27.4,7.2 L 44.6,38 C 46,40.6 44.6,43 41.8,43 L 6.2,43 ' \
               'C 3.4,43 2,40.6 3.4,38 L 20.6,7.2 C 21.4,5.8 22.4,5 24,5 Z'
    s.path(triangle, vertical('#FFD466', '#EB9E1E'), '#C47F10', 1.2)
    s.path('M 11,37 L 24,13 L 25,13 Z', '#30FFFFFF')
    s.rect(21.6, 16, 4.8, 15, '#3B2A06', radius=2.4)
    s.ellipse(21.4, 33.4, 5.2, 5.2, '#3B2A06')
    return s


def disk():
    s = Scene('PICDISK', 20, 20)
    s.rect(1.5, 4.5, 17, 11, vertical('#F3F5F8', '#BFC6CF'), '#7D8792', 1, 2.5)
    s.rect(3.5, 10.5, 10, 2.5, '#5A6470', radius=1)
    s.ellipse(15, 10.5, 2.4, 2.4, '#39B54A')
    return s


def printer():
    s = Scene('PICPRINT', 28, 28)
    s.rect(7.5, 3.5, 13, 9, '#FFFFFF', '#6B7580', 1, 1)
    s.rect(2.5, 10.5, 23, 10, vertical('#5D6B7A', '#3A4552'), '#2C3540', 1, 3)
    s.ellipse(20.5, 13, 2.6, 2.6, '#7CD17F')
    s.rect(7.5, 16.5, 13, 9, '#FFFFFF', '#6B7580', 1, 1)
    for y in (19.5, 22):
        s.line(9.5, y, 18.5, y, '#9AA3AD', 1)
    return s


def window_icon():
    s = Scene('PICWINDOWICON', 64, 64)
    s.rect(1, 1, 62, 62, vertical('#34414F', NAVY), '#151C24', 1, 12)
    s.rect(1, 54, 62, 3, ORANGE)
    mark(s, 32, 29, 20)
    return s


# --- The slideshow: rooms and tile work, drawn in perspective -----------------

W, H = 596, 214


def chequer(s, quad_of, columns, rows, light, dark):
    cells = [(i, j) for j in range(rows) for i in range(columns)]
    s.polygons([quad_of(i, j) for i, j in cells if (i + j) % 2 == 0], light)
    s.polygons([quad_of(i, j) for i, j in cells if (i + j) % 2 == 1], dark)


def room_floor(s, back_left, back_right, back_y, vp, columns, rows, light, dark):
    """A floor of square tiles seen in one-point perspective: rays from the
    vanishing point through the back edge, rows spaced as depth recedes."""
    def point(u, v):
        x_back = back_left + (back_right - back_left) * u
        depth = 1 / (1 + v * 0.55)  # 1 at the back wall, smaller towards the viewer
        y = vp[1] + (back_y - vp[1]) / depth
        x = vp[0] + (x_back - vp[0]) / depth
        return (x, y)

    def quad(i, j):
        u0, u1 = (i - 4) / (columns - 8), (i - 3) / (columns - 8)
        return [point(u0, j), point(u1, j), point(u1, j + 1), point(u0, j + 1)]

    chequer(s, quad, columns, rows, light, dark)


def slide_frame(name, sky):
    s = Scene(name, W, H)
    s.rect(0, 0, W, H, sky)
    return s


def brand(s, light=True):
    """The catalogue's name in the bottom right corner, on a soft pill."""
    s.rect(W - 86, H - 30, 74, 20, '#66000000' if light else '#B3FFFFFF', radius=10)
    s.text(W - 86, H - 30, 74, 20, 'Fendrell', 11, '#FFFFFF' if light else INK, True, 'vgTextAlignCenter')


def living_room():
    s = slide_frame('PICSLIDE1', '#E9E3DA')
    vp = (300, 86)
    bx0, by0, bx1, by1 = 170, 28, 430, 128
    room_floor(s, bx0, bx1, by1, vp, 16, 6, '#DCCAB0', '#C2AC8C')
    # Walls and ceiling over the floor's far ends; the skirting where they meet it.
    s.polygon([(0, 0), (bx0, by0), (bx0, by1), (0, H)], horizontal('#D3C9BC', '#E2DACF'))
    s.polygon([(W, 0), (bx1, by0), (bx1, by1), (W, H)], horizontal('#E0D7CA', '#CEC3B4'))
    s.rect(bx0, by0, bx1 - bx0, by1 - by0, vertical('#F1ECE5', '#E7E0D6'))
    s.polygon([(0, 0), (W, 0), (bx1, by0), (bx0, by0)], vertical('#F8F5F1', '#EEE8E0'))
    s.line(bx0, by1, bx1, by1, '#FFFFFF', 3)
    s.line(0, H - 1, bx0, by1, '#FFFFFF', 3)
    s.line(W, H - 1, bx1, by1, '#FFFFFF', 3)
    # A framed picture on the left wall.
    s.polygon([(52, 44), (120, 55), (120, 100), (52, 100)], '#FFFFFF', '#8E7A62', 3)
    s.polygon([(60, 54), (112, 62), (112, 92), (60, 93)], vertical('#7FB0DC', '#D9E7C4'))
    s.polygon([(60, 93), (78, 74), (92, 84), (112, 68), (112, 92)], '#6E9A5E')
    # The window on the back wall with its sky and bars.
    s.rect(250, 42, 100, 62, vertical('#9CC8EE', '#D8ECFA'), '#FFFFFF', 4)
    s.line(300, 44, 300, 102, '#FFFFFF', 3)
    s.line(252, 73, 348, 73, '#FFFFFF', 3)
    s.rect(244, 104, 112, 5, '#FFFFFF')
    # A sofa with cushions, a floor lamp and a plant.
    s.ellipse(172, 128, 84, 10, '#22000000')
    s.rect(180, 98, 68, 26, vertical('#5487BD', '#3569A0'), radius=6)
    s.rect(176, 112, 76, 20, vertical(BLUE, '#2D639C'), radius=5)
    s.rect(172, 106, 12, 26, vertical('#4A7DB3', '#2D5F94'), radius=5)
    s.rect(244, 106, 12, 26, vertical('#4A7DB3', '#2D5F94'), radius=5)
    s.rect(190, 104, 20, 14, ORANGE_LIGHT, radius=4)
    s.rect(218, 104, 20, 14, '#F2EEE8', radius=4)
    s.ellipse(392, 126, 26, 5, '#26000000')
    s.line(404, 62, 404, 128, '#59616B', 2)
    s.path('M 392,62 L 416,62 L 410,46 L 398,46 Z', vertical('#FFE6B3', '#F3C46A'))
    s.ellipse(352, 130, 50, 8, '#20000000')
    s.ellipse(356, 96, 22, 24, '#4E9A58')
    s.ellipse(368, 86, 20, 26, '#62B06B')
    s.ellipse(376, 98, 18, 20, '#57A35F')
    s.path('M 358,112 L 386,112 L 382,134 L 362,134 Z', vertical(ORANGE, ORANGE_DARK))
    brand(s, False)
    return s


def bathroom():
    s = slide_frame('PICSLIDE2', '#DDEDF0')
    size, grout = 22, 2
    for row in range(0, 8):
        for col in range(0, 28):
            shade = '#F4FAFB' if (row * 7 + col * 3) % 5 else '#CFE6EA'
            s.rect(col * size + grout / 2, row * size + grout / 2, size - grout, size - grout, shade)
    # Floor of large dark tiles with a skirting line.
    s.rect(0, 168, W, 46, vertical('#51606E', '#3D4955'))
    for x in range(-240, W + 300, 56):
        s.line(x, 168, W / 2 + (x - W / 2) * 1.6, 214, '#2C3640', 1.2)
    for y in (180, 196):
        s.line(0, y, W, y, '#2C3640', 1.2)
    s.rect(0, 164, W, 5, '#F4FAFB')
    # Bottles on a shelf beside the mirror.
    s.rect(528, 98, 52, 4, '#9AA6B1', radius=2)
    s.rect(534, 76, 10, 22, vertical('#8FC7D4', '#5EA6B8'), radius=3)
    s.rect(548, 82, 12, 16, vertical('#F1B7A0', '#D98566'), radius=3)
    s.rect(564, 72, 9, 26, vertical('#FFFFFF', '#D5DEE4'), radius=3)
    # The bath, the mirror and a towel.
    s.ellipse(140, 176, 240, 14, '#30000000')
    s.path('M 130,120 L 390,120 L 384,150 C 380,170 360,180 340,180 L 180,180 '
           'C 160,180 140,170 136,150 Z', vertical('#FFFFFF', '#DCE5EA'), '#B6C3CC', 1)
    s.rect(124, 114, 272, 10, vertical('#FFFFFF', '#E6ECF0'), '#B6C3CC', 1, 4)
    s.path('M 360,114 L 360,86 C 360,78 372,78 372,86', None, '#9AA6B1', 3)
    s.rect(440, 30, 84, 64, vertical('#FDFEFF', '#C9DCE7'), '#9AA6B1', 2, 6)
    s.path('M 452,82 L 480,40 L 488,40 L 460,82 Z', '#50FFFFFF')
    s.rect(458, 110, 46, 58, vertical(ORANGE_LIGHT, ORANGE), radius=3)
    s.line(450, 110, 512, 110, '#8C96A0', 3)
    for y in (150, 156):
        s.line(458, y, 504, y, '#50FFFFFF', 2)
    brand(s)
    return s


def kitchen():
    s = slide_frame('PICSLIDE3', '#F3EFE8')
    # Subway tiles in a running bond behind the counter.
    tile_w, tile_h = 34, 14
    s.rect(0, 62, W, 84, '#C5CFD5')
    for row in range(0, 6):
        offset = -tile_w / 2 if row % 2 else 0
        for col in range(-1, 19):
            x = col * tile_w + offset
            s.rect(x + 1, 62 + row * tile_h + 1, tile_w - 2, tile_h - 2,
                   vertical('#FFFFFF', '#E3EEF2') if (row + col) % 4 else vertical('#F8FBFC', '#D6E6EC'))
    # Upper cabinets, hood, counter and lower cabinets.
    for x in (-10, 96, 400, 506):
        s.rect(x, 0, 100, 58, vertical('#5A7391', '#475E79'), '#3B4F66', 1, 3)
        s.rect(x + 44, 44, 12, 3, '#D5DCE4', radius=1.5)
    s.path('M 250,0 L 346,0 L 346,34 L 372,58 L 224,58 L 250,34 Z', vertical('#C9D0D8', '#9AA4AF'))
    s.rect(0, 146, W, 10, vertical('#3C3A38', '#2A2826'))
    s.rect(0, 156, W, 58, vertical('#5A7391', '#3F546C'))
    for x in range(0, W, 100):
        s.line(x, 158, x, 214, '#33465A', 2)
        s.rect(x + 38, 166, 24, 3, '#D5DCE4', radius=1.5)
    # On the counter: a pot with a plant and a bowl.
    s.rect(96, 116, 26, 30, ORANGE, radius=3)
    s.ellipse(90, 92, 22, 26, '#5BA864')
    s.ellipse(104, 86, 22, 30, '#4E9A58')
    s.ellipse(450, 116, 16, 16, '#E55C3C')
    s.ellipse(464, 112, 16, 16, '#F1B33B')
    s.ellipse(476, 117, 15, 15, '#8CC152')
    s.path('M 440,126 L 500,126 C 498,140 486,146 470,146 C 454,146 442,140 440,126 Z', '#FFFFFF', '#C3CCD4', 1)
    brand(s)
    return s


def herringbone_planks(x0, y0, w, h, plank):
    """Planks of plank x 2 plank in a staircase of horizontal and vertical
    ones, repeated and turned by 45 degrees about the centre of the area."""
    horizontal_planks, vertical_planks = [], []
    cx, cy = x0 + w / 2, y0 + h / 2
    c, s45 = math.cos(math.radians(45)), math.sin(math.radians(45))

    def turn(points):
        return [(cx + (x * c - y * s45) * plank, cy + (x * s45 + y * c) * plank) for x, y in points]

    for strip in range(-8, 9):
        for k in range(-10, 11):
            bx, by = k + 2 * strip, k - 2 * strip
            horizontal_planks.append(turn([(bx, by), (bx + 2, by), (bx + 2, by + 1), (bx, by + 1)]))
            vertical_planks.append(turn([(bx, by + 1), (bx + 1, by + 1), (bx + 1, by + 3), (bx, by + 3)]))
    return horizontal_planks, vertical_planks


def swatch(s, x, y, w, h, title_colour):
    s.rect(x + 2, y + 4, w, h, '#22000000', radius=8)
    s.rect(x, y, w, h, '#FFFFFF', '#D5DBE2', 1, 8)


def patterns():
    s = slide_frame('PICSLIDE4', vertical('#2E3A48', '#1F2833'))
    for k in range(0, 14):
        s.line(k * 48, 0, k * 48 - 120, H, '#0AFFFFFF', 1)
    for x, kind in ((40, 'chequer'), (222, 'hexagon'), (404, 'herringbone')):
        swatch(s, x, 24, 152, 166, INK)
        clip = (x + 8, 32, 136, 150)
        ox, oy, ow, oh = clip
        if kind == 'chequer':
            t = 17

            def diamond(i, j):
                px, py = ox + ow / 2 + (i - j) * t, oy + oh / 2 + (i + j) * t
                return [(px, py - t), (px + t, py), (px, py + t), (px - t, py)]
            cells = [(i, j) for i in range(-6, 7) for j in range(-6, 7)]
            s.polygons([diamond(i, j) for i, j in cells if (i + j) % 2 == 0], '#F1ECE4', clip=clip)
            s.polygons([diamond(i, j) for i, j in cells if (i + j) % 2 != 0], '#3F4A57', clip=clip)
        elif kind == 'hexagon':
            r = 14
            dx, dy = r * math.sqrt(3), r * 1.5
            groups = {0: [], 1: [], 2: []}
            for j in range(-1, 9):
                for i in range(-1, 7):
                    hx = ox + i * dx + (dx / 2 if j % 2 else 0)
                    hy = oy + j * dy
                    groups[(i + 2 * j) % 3].append([(hx + (r - 1.2) * math.cos(math.radians(a)),
                                                     hy + (r - 1.2) * math.sin(math.radians(a)))
                                                    for a in range(30, 390, 60)])
            s.rect(ox, oy, ow, oh, '#E8EEF3')
            for shade, shapes in zip(('#7FB3D9', '#5E9BCB', '#A6CBE6'), groups.values()):
                s.polygons(shapes, shade, clip=clip)
        else:
            across, along = herringbone_planks(ox, oy, ow, oh, 13)
            s.rect(ox, oy, ow, oh, '#7A5531')
            s.polygons(across, vertical('#D3A872', '#BE915A'), '#7A5531', 1, clip=clip)
            s.polygons(along, vertical('#BD8E57', '#A97C47'), '#7A5531', 1, clip=clip)
    return s


def rotated_rect(cx, cy, length, width, angle, offset):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    x0, y0 = cx + ux * offset, cy + uy * offset
    return [(x0 - vx * width / 2, y0 - vy * width / 2), (x0 + ux * length - vx * width / 2, y0 + uy * length - vy * width / 2),
            (x0 + ux * length + vx * width / 2, y0 + uy * length + vy * width / 2),
            (x0 + vx * width / 2, y0 + vy * width / 2)]


def colours():
    s = slide_frame('PICSLIDE5', vertical('#F6F3EE', '#E8E1D6'))
    palette = ['#2E3A48', '#3D7FC4', '#6AA6E4', '#7DBFA0', '#E9D8B4', '#D08A2C', '#B8532F', '#8E8A84', '#F2EEE8']
    pivot = (298, 196)
    for k, c in enumerate(palette):
        angle = -164 + k * 18.5
        strip = rotated_rect(*pivot, 178, 36, angle, -10)
        s.polygon([(x + 2, y + 3) for x, y in strip], '#1E000000')
        s.polygon(strip, c, '#FFFFFF', 1.5)
        label = rotated_rect(*pivot, 26, 30, angle, 138)
        s.polygon(label, '#FFFFFF')
        s.polygon(rotated_rect(*pivot, 2.5, 18, angle, 146), '#B9B2A8')
        s.polygon(rotated_rect(*pivot, 2.5, 12, angle, 152), '#CFC9C0')
    s.ellipse(pivot[0] - 11, pivot[1] - 11, 22, 22, vertical('#C9CED4', '#7E8792'), '#59616B', 1.5)
    s.ellipse(pivot[0] - 4, pivot[1] - 4, 8, 8, '#59616B')
    brand(s, False)
    return s


def iso(ox, oy, unit):
    def p(x, y, z=0):
        return (ox + (x - y) * unit * math.sqrt(3) / 2, oy + (x + y) * unit / 2 - z * unit)
    return p


def iso_room(s, ox, oy, unit, n, height, light, dark):
    p = iso(ox, oy, unit)
    s.polygon([p(0, 0, height), p(n, 0, height), p(n, 0), p(0, 0)], vertical('#EDE6DC', '#DDD3C5'))
    s.polygon([p(0, 0, height), p(0, n, height), p(0, n), p(0, 0)], vertical('#E2D9CC', '#CFC4B4'))
    for i in range(n):
        for j in range(n):
            s.polygon([p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)], light if (i + j) % 2 else dark)
    return p


def cad_screen():
    s = slide_frame('PICSLIDE6', horizontal('#3D7FC4', '#245A94'))
    for i in range(0, 14):
        s.line(i * 48, 0, i * 48 - 120, H, '#14FFFFFF', 1)
    # The monitor and its stand.
    s.rect(204, 178, 188, 8, '#1A222B', radius=3)
    s.path('M 282,160 L 314,160 L 322,180 L 274,180 Z', '#2A333D')
    s.rect(150, 14, 296, 152, '#1B232C', radius=8)
    s.rect(158, 22, 280, 136, vertical('#FAFBFC', '#E7ECF1'))
    s.rect(158, 22, 280, 14, '#2E3A48')
    for k, c in enumerate(('#E55C3C', '#F1B33B', '#5BB56A')):
        s.ellipse(164 + k * 10, 26, 6, 6, c)
    s.rect(158, 36, 40, 122, '#DDE3EA')
    for y in range(44, 150, 16):
        s.rect(166, y, 24, 10, '#B9C4D0', radius=2)
    p = iso_room(s, 312, 66, 15, 5, 3, '#E8DCC8', '#C9B08C')
    cube(s, *p(3.2, 1.5, 0.6), 11, ORANGE_LIGHT, ORANGE, ORANGE_DARK, '#00000000', 1)
    # A cursor placing a tile.
    s.path('M 396,120 L 396,138 L 401,133 L 405,142 L 408,141 L 404,132 L 411,132 Z', '#FFFFFF', '#1F2833', 1)
    brand(s)
    return s


def final():
    s = Scene('PICFINAL', 300, 220)
    s.ellipse(40, 176, 220, 30, Gradient([(0, '#00000000'), (1, '#30000000')], radial=True))
    p = iso_room(s, 150, 78, 24, 5, 2.9, '#EFE4D2', '#CDB48F')
    # A window on the left wall and a rug.
    s.polygon([p(1.2, 0, 2.6), p(3.4, 0, 2.6), p(3.4, 0, 1.2), p(1.2, 0, 1.2)], vertical('#9CC8EE', '#D8ECFA'),
              '#FFFFFF', 2.5)
    cube(s, *p(1.6, 3.4, 0.55), 16, ORANGE_LIGHT, ORANGE, ORANGE_DARK, '#50FFFFFF', 2)
    # The badge: done.
    s.ellipse(196, 124, 72, 72, '#26000000')
    s.ellipse(194, 120, 72, 72, vertical('#5CC86E', '#2E9A45'), '#FFFFFF', 3)
    s.path('M 212,157 L 225,170 L 249,143', None, '#FFFFFF', 7)
    return s


PICTURES = [logo, logo_on_light, emblem, close_icon, minimise_icon, question, warning, disk, printer, window_icon,
            living_room, bathroom, kitchen, patterns, colours, cad_screen, final]

if __name__ == '__main__':
    for make in PICTURES:
        scene = make()
        with open(os.path.join(HERE, scene.name + '.txt'), 'w', newline='') as out:
            out.write(scene.render())
