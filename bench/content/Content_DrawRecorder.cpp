// The draw recorder of Content_DrawRecorder.h. The wrapped entry points go on to the real
// ones (__real_*) whatever the recorder does; the replay's own calls are not kept.
#include "Content_DrawRecorder.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace DrawRecorder {

namespace {

// Everything a draw's pixels depend on besides its vertices, compared bytewise: built zeroed.
struct State {
    // The expanded primitive (triangles, lines or points), not the draw's mode, so strips, fans
    // and lists drawn under the same settings compare equal and can share one record.
    GLenum primitive;
    GLint texture;
    GLint minFilter, magFilter, wrapS, wrapT, environment;
    GLint blendSource, blendDestination, alphaFunction, depthFunction, cullFace, shadeModel;
    GLint scissorBox[4];
    GLint viewport[4];
    GLfloat alphaReference, lineWidth, pointSize;
    GLfloat depthRange[2];
    GLfloat projection[16];
    GLboolean texturing, blend, alphaTest, depthTest, depthMask, cull, scissor, lineSmooth, pointSmooth;
    GLboolean colorMask[4];
};

// Either a clear, whose state holds only the raster fields, or a run of draws with one state. The
// three vectors hold four floats per vertex in the same order, so each has the same length.
struct Record {
    bool clear = false;
    GLbitfield clearMask = 0;
    GLfloat clearColor[4] = {};
    GLdouble clearDepth = 1.0;
    State state;
    std::vector<float> positions; // eye space, xyzw
    std::vector<float> texCoords; // strq, after the texture matrix
    std::vector<float> colors;    // rgba
};

// While g_replaying is set, the wrapped entry points neither keep nor time the replay's own clears
// and draws.
bool g_recording = false;
bool g_replaying = false;
std::vector<Record> g_records;
Summary g_summary;
// Negative until the first wrapped call after ResetFirstCall.
double g_firstCall = -1.0;

double NowMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void NoteCall()
{
    // Only the first call is stored; later calls leave the time alone, and calls made during a
    // replay never set it.
    if (g_firstCall < 0.0 && !g_replaying)
        g_firstCall = NowMilliseconds();
}

bool Enabled(GLenum capability)
{
    return glIsEnabled(capability) == GL_TRUE;
}

// The settings a clear depends on as well as a draw, so KeepClear reads these and nothing else.
void ReadRasterState(State& s)
{
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    s.scissor = Enabled(GL_SCISSOR_TEST);
}

State ReadState(GLenum primitive)
{
    State s;
    // Zeroing first keeps padding bytes and every field left unread (texture settings with
    // texturing off, blend and alpha functions with those tests off) at zero, so the bytewise
    // compare in Keep ignores settings that do not affect the pixels.
    std::memset(&s, 0, sizeof s);
    s.primitive = primitive;
    ReadRasterState(s);
    s.texturing = Enabled(GL_TEXTURE_2D);
    if (s.texturing) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &s.wrapT);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.environment);
    }
    s.blend = Enabled(GL_BLEND);
    if (s.blend) {
        glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
        glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    }
    s.alphaTest = Enabled(GL_ALPHA_TEST);
    if (s.alphaTest) {
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunction);
        glGetFloatv(GL_ALPHA_TEST_REF, &s.alphaReference);
    }
    s.depthTest = Enabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunction);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
    s.cull = Enabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
    glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
    s.lineSmooth = Enabled(GL_LINE_SMOOTH);
    s.pointSmooth = Enabled(GL_POINT_SMOOTH);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    return s;
}

// m (column-major) times (x, y, z, w).
void Transform(const GLfloat* m, const float in[4], float* out)
{
    // Column-major order puts element (row r, column c) at m[4c + r]. For example, a translation
    // stored in m[12..14] is added to x, y and z scaled by w.
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

// One client array as the driver sees it, read as floats.
struct ArrayView {
    const uint8_t* data = nullptr;
    GLint size = 0;
    GLint type = 0;
    GLint stride = 0;
    // Fills the fallback first, so components past `size` keep it. A two-float xy position with
    // the (0, 0, 0, 1) fallback reads as (x, y, 0, 1). With no data (a disabled array), every
    // vertex gets the fallback. Other types return false, but ReadArray has already rejected them.
    bool Read(GLint index, float out[4], const float fallback[4]) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = fallback[i];
        if (!data)
            return true;
        if (type == GL_FLOAT) {
            // A zero stride means tightly packed elements: size 3 floats step 12 bytes.
            const GLint step = stride ? stride : GLint(size * sizeof(float));
            const float* p = reinterpret_cast<const float*>(data + size_t(index) * size_t(step));
            for (int i = 0; i < size; ++i)
                out[i] = p[i];
            return true;
        }
        if (type == GL_UNSIGNED_BYTE) {
            const GLint step = stride ? stride : size;
            const uint8_t* p = data + size_t(index) * size_t(step);
            for (int i = 0; i < size; ++i)
                out[i] = float(p[i]) / 255.0f;
            return true;
        }
        return false;
    }
};

// A disabled array leaves the view empty and succeeds, so the current value is used in its place.
// An enabled array succeeds only when its type is float or unsigned byte.
bool ReadArray(GLenum enabledFlag, GLenum pointer, GLenum size, GLenum type, GLenum stride, ArrayView& view)
{
    if (!Enabled(enabledFlag))
        return true;
    GLvoid* p = nullptr;
    glGetPointerv(pointer, &p);
    view.data = static_cast<const uint8_t*>(p);
    glGetIntegerv(size, &view.size);
    glGetIntegerv(type, &view.type);
    glGetIntegerv(stride, &view.stride);
    return view.type == GL_FLOAT || view.type == GL_UNSIGNED_BYTE;
}

// The primitive a mode draws, and the vertex order of its separate primitives.
bool Expand(GLenum mode, GLsizei count, GLenum& primitive, std::vector<GLint>& order)
{
    order.clear();
    switch (mode) {
    case GL_TRIANGLES:
    case GL_LINES:
    case GL_POINTS:
        primitive = mode;
        // A trailing partial primitive is dropped: 7 vertices of GL_TRIANGLES keep 6, and 5 of
        // GL_LINES keep 4.
        for (GLsizei i = 0; i < count - count % (mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 1); ++i)
            order.push_back(i);
        return true;
    case GL_TRIANGLE_STRIP:
        primitive = GL_TRIANGLES;
        for (GLsizei i = 2; i < count; ++i) {
            // Odd triangles swap their first two vertices so every triangle keeps the strip's
            // winding, which matters for culling. With 4 vertices this gives (0, 1, 2) then (2, 1,
            // 3).
            const bool odd = (i % 2) == 1;
            order.insert(order.end(), {odd ? i - 1 : i - 2, odd ? i - 2 : i - 1, i});
        }
        return true;
    case GL_TRIANGLE_FAN:
        primitive = GL_TRIANGLES;
        for (GLsizei i = 2; i < count; ++i)
            order.insert(order.end(), {0, i - 1, i});
        return true;
    case GL_LINE_STRIP:
        primitive = GL_LINES;
        for (GLsizei i = 1; i < count; ++i)
            order.insert(order.end(), {i - 1, i});
        return true;
    // Any other mode (quads, polygons, line loops and so on) is not kept, and the caller counts it
    // as unsupported.
    default:
        return false;
    }
}

// Keeps one draw; `index(i)` is the array element of the draw's i-th vertex.
template <class IndexOf> void Keep(GLenum mode, GLsizei count, IndexOf index)
{
    GLint buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    GLenum primitive = GL_TRIANGLES;
    std::vector<GLint> order;
    ArrayView vertices, texCoords, colors;
    // A bound array buffer would make the client pointers offsets rather than addresses. Any
    // failed check, including a disabled vertex array, counts the draw as unsupported and keeps
    // nothing.
    if (buffer != 0 || activeUnit != GL_TEXTURE0 || !Expand(mode, count, primitive, order) ||
        !ReadArray(GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE,
                   GL_VERTEX_ARRAY_STRIDE, vertices) ||
        !vertices.data ||
        !ReadArray(GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_SIZE,
                   GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, texCoords) ||
        !ReadArray(GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE,
                   GL_COLOR_ARRAY_STRIDE, colors)) {
        ++g_summary.unsupported;
        return;
    }
    const State state = ReadState(primitive);
    float modelView[16], textureMatrix[16], currentColor[4], currentTexCoord[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    glGetFloatv(GL_CURRENT_COLOR, currentColor);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, currentTexCoord);
    ++g_summary.draws;
    // A new record starts when there is none yet, when the last one is a clear, or when the state
    // differs by any byte. Otherwise the vertices are appended to the last record, so consecutive
    // draws under one state become one run and clears keep their place in the order.
    if (g_records.empty() || g_records.back().clear || std::memcmp(&g_records.back().state, &state, sizeof state) != 0) {
        g_records.emplace_back();
        g_records.back().state = state;
    }
    Record& record = g_records.back();
    // Missing position components default to z = 0 and w = 1.
    static const float kPoint[4] = {0, 0, 0, 1};
    for (GLint i : order) {
        // `index` maps a position in the expanded order to an array element: first + i for
        // glDrawArrays, the index array's entry for glDrawElements.
        const GLint element = index(i);
        float in[4], out[4];
        vertices.Read(element, in, kPoint);
        Transform(modelView, in, out);
        record.positions.insert(record.positions.end(), out, out + 4);
        // Missing texture coordinates fall back to the current coordinates before the texture
        // matrix moves them. Colours are stored untransformed.
        texCoords.Read(element, in, currentTexCoord);
        Transform(textureMatrix, in, out);
        record.texCoords.insert(record.texCoords.end(), out, out + 4);
        colors.Read(element, out, currentColor);
        record.colors.insert(record.colors.end(), out, out + 4);
    }
}

// Every clear is its own record. Its state is zeroed apart from the raster fields, so the replay
// restores the scissor, viewport and colour mask it ran under.
void KeepClear(GLbitfield mask)
{
    Record record;
    record.clear = true;
    record.clearMask = mask;
    std::memset(&record.state, 0, sizeof record.state);
    ReadRasterState(record.state);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, record.clearColor);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &record.clearDepth);
    g_records.push_back(std::move(record));
    ++g_summary.clears;
}

void SetCapability(GLenum capability, GLboolean on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void ApplyRasterState(const State& s)
{
    SetCapability(GL_SCISSOR_TEST, s.scissor);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
}

void ApplyState(const State& s)
{
    ApplyRasterState(s);
    SetCapability(GL_TEXTURE_2D, s.texturing);
    if (s.texturing) {
        glBindTexture(GL_TEXTURE_2D, GLuint(s.texture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.wrapS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.wrapT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.environment);
    }
    SetCapability(GL_BLEND, s.blend);
    if (s.blend)
        glBlendFunc(GLenum(s.blendSource), GLenum(s.blendDestination));
    SetCapability(GL_ALPHA_TEST, s.alphaTest);
    if (s.alphaTest)
        glAlphaFunc(GLenum(s.alphaFunction), s.alphaReference);
    SetCapability(GL_DEPTH_TEST, s.depthTest);
    glDepthFunc(GLenum(s.depthFunction));
    glDepthMask(s.depthMask);
    glDepthRange(s.depthRange[0], s.depthRange[1]);
    SetCapability(GL_CULL_FACE, s.cull);
    glCullFace(GLenum(s.cullFace));
    glShadeModel(GLenum(s.shadeModel));
    SetCapability(GL_LINE_SMOOTH, s.lineSmooth);
    SetCapability(GL_POINT_SMOOTH, s.pointSmooth);
    glLineWidth(s.lineWidth);
    glPointSize(s.pointSize);
    // Leaves the projection as the current matrix. ReplayWith pushed a copy of it, so this load
    // only replaces the copy for the replay's duration.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
}

} // namespace

void StartRecording()
{
    g_records.clear();
    g_summary = Summary();
    g_recording = true;
}

void StopRecording()
{
    g_recording = false;
}

void ResetFirstCall()
{
    g_firstCall = -1.0;
}

double FirstCallMilliseconds()
{
    return g_firstCall;
}

// Runs and vertices are counted again from the records on each call, skipping clears, because the
// stored summary counts only draws, clears and unsupported calls.
Summary GetSummary()
{
    Summary s = g_summary;
    s.runs = 0;
    s.vertices = 0;
    for (const Record& r : g_records) {
        if (r.clear)
            continue;
        ++s.runs;
        s.vertices += r.positions.size() / 4;
    }
    return s;
}

namespace {

std::string Describe(const Record& r)
{
    char text[256];
    if (r.clear) {
        std::snprintf(text, sizeof text, "clear%s%s scissor %dx%d", (r.clearMask & GL_COLOR_BUFFER_BIT) ? " colour" : "",
                      (r.clearMask & GL_DEPTH_BUFFER_BIT) ? " depth" : "", r.state.scissorBox[2], r.state.scissorBox[3]);
        return text;
    }
    const State& s = r.state;
    const char* primitive = s.primitive == GL_TRIANGLES ? "triangles" : s.primitive == GL_LINES ? "lines" : "points";
    const char* filter = !s.texturing                               ? "-"
        : s.minFilter == GL_LINEAR_MIPMAP_LINEAR                    ? "linear-mipmap-linear"
        : s.minFilter == GL_NEAREST_MIPMAP_NEAREST                  ? "nearest-mipmap-nearest"
        : s.minFilter == GL_LINEAR                                  ? "linear"
        : s.minFilter == GL_NEAREST                                 ? "nearest"
                                                                    : "other";
    // The run's extent on the window, in pixels.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // Each eye-space position is projected, divided by w and mapped through the viewport: x = vx +
    // (ndc + 1) / 2 * vw, so ndc 0 on a viewport of 0, 0, 800 gives 400. Positions with w = 0 are
    // skipped and nothing is clipped, so the extent can reach past the window. A record with no
    // positions keeps the ±1e30 bounds.
    for (size_t i = 0; i + 3 < r.positions.size(); i += 4) {
        float clip[4];
        Transform(s.projection, &r.positions[i], clip);
        if (clip[3] == 0.0f)
            continue;
        const float x = float(s.viewport[0]) + (clip[0] / clip[3] + 1.0f) * 0.5f * float(s.viewport[2]);
        const float y = float(s.viewport[1]) + (clip[1] / clip[3] + 1.0f) * 0.5f * float(s.viewport[3]);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    std::snprintf(text, sizeof text, "%s texture %d min %s blend %s alpha-test %s depth-test %s, over %.0f..%.0f x %.0f..%.0f",
                  primitive, s.texture, filter, s.blend ? "on" : "off", s.alphaTest ? "on" : "off",
                  s.depthTest ? "on" : "off", x0, x1, y0, y1);
    return text;
}

// Saves every attribute group and all three matrices, restoring them in reverse order at the end.
// The texture and model-view matrices are identity during the replay because the kept vertices are
// already moved by them. Lighting and fog are turned off because the kept state does not carry
// them. The normal, index and edge-flag arrays are turned off so no stale pointers are read.
template <class Each> void ReplayWith(Each each)
{
    g_replaying = true;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (size_t i = 0; i < g_records.size(); ++i) {
        const Record& r = g_records[i];
        // `each` receives the record's index and a callable that issues that record. Replay calls
        // it straight away, while ReplayCosts times it.
        each(i, [&r]() {
            if (r.clear) {
                ApplyRasterState(r.state);
                glClearColor(r.clearColor[0], r.clearColor[1], r.clearColor[2], r.clearColor[3]);
                glClearDepth(r.clearDepth);
                glClear(r.clearMask);
                return;
            }
            ApplyState(r.state);
            // All three arrays are tightly packed with four floats per vertex, matching how Keep
            // stored them.
            glVertexPointer(4, GL_FLOAT, 0, r.positions.data());
            glTexCoordPointer(4, GL_FLOAT, 0, r.texCoords.data());
            glColorPointer(4, GL_FLOAT, 0, r.colors.data());
            glDrawArrays(r.state.primitive, 0, GLsizei(r.positions.size() / 4));
        });
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    g_replaying = false;
}

} // namespace

void Replay()
{
    ReplayWith([](size_t, auto draw) { draw(); });
}

std::vector<RecordCost> ReplayCosts(int rounds)
{
    // Descriptions and vertex counts are filled once, and the times start at zero and are summed
    // over the rounds.
    std::vector<RecordCost> costs(g_records.size());
    for (size_t i = 0; i < g_records.size(); ++i) {
        costs[i].what = Describe(g_records[i]);
        costs[i].vertices = g_records[i].positions.size() / 4;
    }
    for (int round = 0; round < rounds; ++round) {
        // Finishing before each round keeps earlier work from being charged to the first record.
        // Finishing after each record counts its rasterising there.
        glFinish();
        ReplayWith([&costs](size_t i, auto draw) {
            const double begin = NowMilliseconds();
            draw();
            glFinish();
            costs[i].milliseconds += NowMilliseconds() - begin;
        });
    }
    for (RecordCost& c : costs)
        c.milliseconds /= double(rounds > 0 ? rounds : 1);
    return costs;
}

} // namespace DrawRecorder

extern "C" {

void __real_glClear(GLbitfield mask);
void __wrap_glClear(GLbitfield mask)
{
    // Notes the time before anything is kept, so the first-call time marks the call's entry.
    DrawRecorder::NoteCall();
    if (DrawRecorder::g_recording && !DrawRecorder::g_replaying)
        DrawRecorder::KeepClear(mask);
    __real_glClear(mask);
}

void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // Viewport calls are never kept; they only mark the first call's time.
    DrawRecorder::NoteCall();
    __real_glViewport(x, y, width, height);
}

void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    DrawRecorder::NoteCall();
    if (DrawRecorder::g_recording && !DrawRecorder::g_replaying)
        DrawRecorder::Keep(mode, count, [first](GLint i) { return first + i; });
    __real_glDrawArrays(mode, first, count);
}

void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    DrawRecorder::NoteCall();
    if (DrawRecorder::g_recording && !DrawRecorder::g_replaying) {
        GLint buffer = 0;
        // A bound element buffer would make `indices` an offset rather than an address. Only
        // unsigned short and unsigned int indices are kept, so unsigned byte indices count as
        // unsupported.
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
        if (buffer != 0 || (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT))
            ++DrawRecorder::g_summary.unsupported;
        else if (type == GL_UNSIGNED_SHORT)
            DrawRecorder::Keep(mode, count, [indices](GLint i) { return GLint(static_cast<const GLushort*>(indices)[i]); });
        else
            DrawRecorder::Keep(mode, count, [indices](GLint i) { return GLint(static_cast<const GLuint*>(indices)[i]); });
    }
    __real_glDrawElements(mode, count, type, indices);
}

void __real_glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels);
void __wrap_glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels)
{
    DrawRecorder::NoteCall();
    // Pixel draws are only counted as unsupported, so a replayed picture lacks them.
    if (DrawRecorder::g_recording && !DrawRecorder::g_replaying)
        ++DrawRecorder::g_summary.unsupported;
    __real_glDrawPixels(width, height, format, type, pixels);
}

} // extern "C"
