"""Small helpers for writing flat SVG art within the renderer's limits.

The game rasterises SVG with nanosvg: no <text>, <use>, masks, clip paths or filters; colours as
#rrggbb with separate opacity attributes; gradient coordinates in percent.
"""


class Svg:
    def __init__(self, width, height, view_box=None):
        self.width = width
        self.height = height
        self.view_box = view_box or (0, 0, width, height)
        self.defs = []
        self.body = []
        self._ids = 0

    def _id(self, prefix):
        self._ids += 1
        return f"{prefix}{self._ids}"

    def linear(self, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
        gid = self._id("g")
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
            + "".join(_stop(s) for s in stops) + "</linearGradient>")
        return f"url(#{gid})"

    def radial(self, stops, cx="50%", cy="50%", r="50%"):
        gid = self._id("r")
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}" fx="{cx}" fy="{cy}">'
            + "".join(_stop(s) for s in stops) + "</radialGradient>")
        return f"url(#{gid})"

    def add(self, text):
        self.body.append(text)

    def rect(self, x, y, w, h, fill, rx=0, **attrs):
        self.add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}"{_attrs(attrs)}/>')

    def circle(self, cx, cy, r, fill, **attrs):
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{_attrs(attrs)}/>')

    def ellipse(self, cx, cy, rx, ry, fill, **attrs):
        self.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}"{_attrs(attrs)}/>')

    def path(self, d, fill, **attrs):
        self.add(f'<path d="{d}" fill="{fill}"{_attrs(attrs)}/>')

    def stroke(self, d, color, width, **attrs):
        self.add(f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
                 f'stroke-linecap="round" stroke-linejoin="round"{_attrs(attrs)}/>')

    def polygon(self, points, fill, **attrs):
        pts = " ".join(f"{x},{y}" for x, y in points)
        self.add(f'<polygon points="{pts}" fill="{fill}"{_attrs(attrs)}/>')

    def group(self, transform=None, opacity=None):
        return _Group(self, transform, opacity)

    def text(self):
        vb = " ".join(str(v) for v in self.view_box)
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                f'viewBox="{vb}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + "\n" + defs + "\n" + "\n".join(self.body) + "\n</svg>\n"

    def save(self, path):
        import os
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(self.text())


class _Group:
    def __init__(self, svg, transform, opacity):
        self.svg = svg
        self.open = "<g"
        if transform:
            self.open += f' transform="{transform}"'
        if opacity is not None:
            self.open += f' opacity="{opacity}"'
        self.open += ">"

    def __enter__(self):
        self.svg.add(self.open)
        return self.svg

    def __exit__(self, *exc):
        self.svg.add("</g>")


def _stop(stop):
    offset, color = stop[0], stop[1]
    opacity = stop[2] if len(stop) > 2 else 1
    return f'<stop offset="{offset}%" stop-color="{color}" stop-opacity="{opacity}"/>'


def _attrs(attrs):
    out = ""
    for key, value in attrs.items():
        out += f' {key.replace("_", "-")}="{value}"'
    return out
