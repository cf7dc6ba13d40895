/*
 * Vector drawing for the game's art, built on cairo. A Canvas owns an ARGB32 image surface and its
 * context, and writes it out as PNG. One FreeType library and two faces, regular and bold, are
 * shared by every text call. InitLettering must succeed before Text, TextLeft or SelectFace is
 * used, and ShutdownLettering frees the faces. The free functions either only build a path
 * (RoundRect, Hexagon) or paint inside cairo_save/restore so the caller's state comes back
 * unchanged. Button composes Panel and Text, while Bee and Guard draw whole sprites around a
 * centre.
 */
#include "Assets_Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace Assets {

namespace {
FT_Library ftLibrary = nullptr;
FT_Face ftFaces[2] = {nullptr, nullptr};
cairo_font_face_t* cairoFaces[2] = {nullptr, nullptr};
const char* const kFaceFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
}  // namespace

// WithAlpha keeps the colour but replaces its alpha. Mix blends every channel, alpha included,
// with t = 0 giving a and t = 1 giving b.
Rgba WithAlpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }
Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int w, int h) : width(w), height(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

bool Canvas::WritePng(const std::string& path) const {
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool InitLettering(std::string* error) {
    // Once FreeType has started, further calls return at once.
    if (ftLibrary) return true;
    if (FT_Init_FreeType(&ftLibrary) != 0) {
        if (error) *error = "FreeType did not start";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(ftLibrary, kFaceFiles[i], 0, &ftFaces[i]) != 0) {
            if (error) *error = std::string("cannot open font ") + kFaceFiles[i] + " (package fonts-dejavu-core)";
            return false;
        }
        // Glyphs load without hinting, so their outlines keep their true shape at any size.
        cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(ftFaces[i], FT_LOAD_NO_HINTING);
    }
    return true;
}

void ShutdownLettering() {
    for (int i = 0; i < 2; ++i) {
        if (cairoFaces[i]) cairo_font_face_destroy(cairoFaces[i]);
        cairoFaces[i] = nullptr;
        // Each cairo face is destroyed before the FreeType face it wraps.
        if (ftFaces[i]) FT_Done_Face(ftFaces[i]);
        ftFaces[i] = nullptr;
    }
    if (ftLibrary) FT_Done_FreeType(ftLibrary);
    ftLibrary = nullptr;
}

void SelectFace(cairo_t* cr, bool bold) {
    cairo_set_font_face(cr, cairoFaces[bold ? 1 : 0]);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting is also turned off on the cairo side, so glyph metrics do not snap to whole pixels.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void SetColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side. For example, w = 100, h = 30, r = 26 gives r
    // = 15.
    r = std::min(r, std::min(w, h) / 2);
    // This only adds a closed sub-path; the caller fills or strokes it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void Panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgba top, Rgba bottom, Rgba border,
           double borderWidth) {
    cairo_save(cr);
    // The shape is inset by half the border so the stroke stays inside the w × h box.
    RoundRect(cr, x + borderWidth / 2, y + borderWidth / 2, w - borderWidth, h - borderWidth, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    // The fill keeps the path for the stroke, and new_path clears it when there is no border.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (borderWidth > 0) {
        SetColor(cr, border);
        cairo_set_line_width(cr, borderWidth);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

void Text(cairo_t* cr, const std::string& s, double cx, double cy, double size, double maxWidth, Rgba fill, bool bold,
          double outline, Rgba outlineColor) {
    cairo_save(cr);
    SelectFace(cr, bold);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Too-wide text is scaled to fit, outline included. For example, a width of 200 with outline 2
    // and maxWidth 102 scales the size by 102/204 = 0.5.
    if (maxWidth > 0 && e.width + 2 * outline > maxWidth) {
        size *= maxWidth / (e.width + 2 * outline);
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, s.c_str(), &e);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Using the bearing centres the ink itself, not the advance box.
    double x = cx - e.width / 2 - e.x_bearing;
    // The font's ascent–descent box is centred on cy, then raised by 8% of the ascent.
    double baseline = cy + (fe.ascent - fe.descent) / 2 - fe.ascent * 0.08;
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, s.c_str());
    if (outline > 0) {
        SetColor(cr, outlineColor);
        // The stroke is twice the outline width because half of it lies under the fill painted
        // next.
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The text starts at x on the given baseline, with no centring or shrinking.
void TextLeft(cairo_t* cr, const std::string& s, double x, double baseline, double size, Rgba fill, bool bold) {
    cairo_save(cr);
    SelectFace(cr, bold);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, baseline);
    SetColor(cr, fill);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

void Button(cairo_t* cr, double x, double y, double w, double h, const std::string& label, bool highlighted) {
    // For example, h = 60 gives a radius of 26 and a border of 3.6. The label is 30 px and must
    // fit in w − 60 so it clears the rounded ends.
    double r = std::min(h * 0.45, 26.0);
    double bw = std::max(2.0, h * 0.06);
    if (highlighted) {
        cairo_save(cr);
        // The highlight draws a translucent halo over the full button, then the panel inset by 3
        // px on top of it.
        RoundRect(cr, x + 1, y + 1, w - 2, h - 2, r);
        SetColor(cr, WithAlpha(Palette::Honey, 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
        Panel(cr, x + 3, y + 3, w - 6, h - 6, r, Rgba{1.0, 0.86, 0.38, 1}, Palette::Amber, Palette::Cream, bw);
        Text(cr, label, x + w / 2, y + h / 2, h * 0.5, w - 2 * r - 8, Palette::Dark, true, 0.0);
    } else {
        Panel(cr, x + 3, y + 3, w - 6, h - 6, r, Rgba{0.22, 0.25, 0.33, 1}, Palette::Night, Palette::Honey, bw);
        Text(cr, label, x + w / 2, y + h / 2, h * 0.5, w - 2 * r - 8, Palette::Cream, true, 0.0);
    }
}

void Hexagon(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 6; ++i) {
        // Vertices every 60° starting on +x give flat top and bottom edges.
        double a = M_PI / 3 * i;
        double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

void Honeycomb(cairo_t* cr, double x, double y, double w, double h, double r, Rgba line, double lineWidth) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Columns of these hexagons sit 1.5r apart and rows r√3 apart, with odd columns shifted half a
    // row so the cells interlock.
    double dx = r * 1.5, dy = r * std::sqrt(3.0);
    // Loops start one cell before the edges and run one past them so the clipped area is fully
    // covered.
    for (int i = -1; i * dx < w + dx; ++i)
        for (int j = -1; j * dy < h + dy; ++j) Hexagon(cr, x + i * dx, y + j * dy + ((i & 1) ? dy / 2 : 0), r);
    SetColor(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double r, Rgba inner) {
    cairo_save(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, inner.r, inner.g, inner.b, inner.a);
    // Alpha falls to 45% at a third of the radius and to zero at the rim, so the glow has a bright
    // core and a soft edge.
    cairo_pattern_add_color_stop_rgba(g, 0.35, inner.r, inner.g, inner.b, inner.a * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, inner.r, inner.g, inner.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void Bee(cairo_t* cr, double cx, double cy, double size, double wingPhase, Rgba body, Rgba stripes) {
    // size = body length; the head points to +x.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    double L = size;
    // Wings: two translucent ellipses above the thorax. One turn of the phase is one
    // beat: the sweep follows its cosine (spread forward at 0, swept back at pi) and the
    // wing's width its sine (broad on the down stroke, edge-on on the up stroke), so the
    // four quarter-phases of a beat are four different pictures, not two repeated ones.
    const double sweep = 0.5 + 0.5 * std::cos(wingPhase);
    const double face = 0.5 + 0.5 * std::sin(wingPhase);
    // The wings are drawn first so the body covers their roots.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, L * 0.05, side * L * 0.12);
        cairo_rotate(cr, side * (0.15 + 1.05 * sweep));
        cairo_translate(cr, -L * 0.06, side * L * 0.13);
        cairo_scale(cr, L * (0.17 + 0.06 * sweep), L * (0.05 + 0.13 * face));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restoring before filling keeps the scaled ellipse path but returns the normal line width
        // for the stroke.
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.92, 0.97, 1.0, 0.72);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.55, 0.70, 0.85, 0.9);
        cairo_set_line_width(cr, std::max(0.8, L * 0.02));
        cairo_stroke(cr);
    }
    // Abdomen with stripes.
    cairo_save(cr);
    cairo_translate(cr, -L * 0.15, 0);
    cairo_scale(cr, L * 0.32, L * 0.22);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The abdomen path is kept so it can be filled, then used as the clip for the stripes, then
    // stroked as the outline.
    cairo_path_t* abdomen = cairo_copy_path(cr);
    SetColor(cr, body);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_append_path(cr, abdomen);
    cairo_clip(cr);
    SetColor(cr, stripes);
    // Three stripes 0.075 body lengths wide, 0.17 apart, starting 0.40 behind the centre. The clip
    // trims them to the abdomen.
    for (int i = 0; i < 3; ++i) cairo_rectangle(cr, -L * 0.40 + i * L * 0.17, -L, L * 0.075, 2 * L);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, abdomen);
    SetColor(cr, Palette::Dark);
    cairo_set_line_width(cr, std::max(0.8, L * 0.03));
    cairo_stroke(cr);
    cairo_path_destroy(abdomen);
    // Thorax and head.
    cairo_arc(cr, L * 0.18, 0, L * 0.14, 0, 2 * M_PI);
    SetColor(cr, Mix(stripes, body, 0.25));
    cairo_fill_preserve(cr);
    SetColor(cr, Palette::Dark);
    cairo_stroke(cr);
    cairo_arc(cr, L * 0.36, 0, L * 0.10, 0, 2 * M_PI);
    SetColor(cr, stripes);
    cairo_fill(cr);
    // Eyes and antennae towards +x.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_arc(cr, L * 0.40, -L * 0.05, L * 0.03, 0, 2 * M_PI);
    cairo_arc(cr, L * 0.40, L * 0.05, L * 0.03, 0, 2 * M_PI);
    cairo_fill(cr);
    SetColor(cr, stripes);
    cairo_set_line_width(cr, std::max(0.8, L * 0.025));
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, L * 0.42, side * L * 0.04);
        cairo_curve_to(cr, L * 0.50, side * L * 0.08, L * 0.52, side * L * 0.14, L * 0.56, side * L * 0.16);
        cairo_stroke(cr);
    }
    // Stinger at the back.
    cairo_move_to(cr, -L * 0.46, 0);
    cairo_line_to(cr, -L * 0.54, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Guard(cairo_t* cr, double cx, double cy, double size, double stride, Rgba coat, double look, double reach) {
    // Seen from above: boots under, shoulders, arms holding a torch forward (+x), helmet.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    double S = size;
    cairo_set_line_width(cr, std::max(1.0, S * 0.03));
    // Boots step forward and back.
    for (int side = -1; side <= 1; side += 2) {
        // A positive stride moves one boot forward and the other back by 0.2 × size.
        double step = stride * side * S * 0.20;
        RoundRect(cr, -S * 0.10 + step, side * S * 0.12 - S * 0.06, S * 0.24, S * 0.12, S * 0.05);
        SetColor(cr, Palette::Dark);
        cairo_fill(cr);
    }
    // The upper body twists against the stride, as a walker's shoulders do.
    cairo_rotate(cr, -stride * 0.22);
    // Shoulders.
    cairo_save(cr);
    cairo_scale(cr, S * 0.22, S * 0.36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, coat);
    cairo_fill_preserve(cr);
    SetColor(cr, Palette::Dark);
    cairo_stroke(cr);
    // Arms swing opposite to the boots; the right one carries the torch.
    const double torchShift = -stride * S * 0.12 + reach * S * 0.08;
    for (int side = -1; side <= 1; side += 2) {
        double swing = side > 0 ? torchShift : stride * S * 0.12;
        cairo_move_to(cr, 0, side * S * 0.30);
        cairo_line_to(cr, S * 0.26 + swing, side * S * 0.20);
        SetColor(cr, Mix(coat, Palette::Dark, 0.3));
        cairo_set_line_width(cr, S * 0.09);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // The arms changed the line width, so it is set back for the torch and helmet outlines.
    cairo_set_line_width(cr, std::max(1.0, S * 0.03));
    // Torch, lit: it shows at a glance which way the guard faces.
    RoundRect(cr, S * 0.24 + torchShift, S * 0.14, S * 0.16, S * 0.08, S * 0.02);
    SetColor(cr, Palette::Slate);
    cairo_fill(cr);
    Glow(cr, S * 0.42 + torchShift, S * 0.18, S * 0.09, Rgba{1.0, 0.75, 0.25, 0.95});
    // Helmet with crest pointing where the guard looks.
    cairo_rotate(cr, look);
    cairo_arc(cr, S * 0.02, 0, S * 0.15, 0, 2 * M_PI);
    SetColor(cr, Rgba{0.62, 0.64, 0.68, 1});
    cairo_fill_preserve(cr);
    SetColor(cr, Palette::Dark);
    cairo_stroke(cr);
    cairo_move_to(cr, -S * 0.12, 0);
    cairo_line_to(cr, S * 0.16, 0);
    SetColor(cr, coat);
    cairo_set_line_width(cr, S * 0.05);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace Assets
