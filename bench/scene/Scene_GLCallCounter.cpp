// Counts the OpenGL calls of the renderer for the benchmark: the benchmark is linked with
// -Wl,--wrap=<name> for every core entry point the renderer calls, so each call lands here,
// is counted and goes on to the real function. Entry points reached through extension
// pointers are not counted. Generated from the prototypes of <GL/gl.h>.
#include "Scene_GLCallCounter.h"

#include <GL/gl.h>

namespace SceneBench {
// Running total of counted calls, starting at zero and only ever incremented. Nothing here resets
// it, so a reader measures a span by taking the difference of two reads: 1000 before a frame and
// 1250 after it means 250 calls in that frame. The increments are plain unsynchronised adds, so
// the total is exact when all wrapped calls come from one thread.
unsigned long long g_glCalls = 0;
}

extern "C" {
// Declared but never defined here. With --wrap=glAlphaFunc the linker binds __real_glAlphaFunc to
// the library's own glAlphaFunc, and sends every undefined reference to glAlphaFunc in the wrapped
// objects to __wrap_glAlphaFunc instead. The surrounding extern "C" keeps both names unmangled,
// which the linker's name matching needs.
void __real_glAlphaFunc(GLenum func, GLclampf ref);
// Every wrapper has the same shape: add one to the counter, then pass the arguments through
// unchanged. Each call therefore adds exactly one whatever its arguments, and the GL behaves as it
// would without the wrapper. The parameter list mirrors the <GL/gl.h> prototype because callers
// pass their arguments by that prototype.
void __wrap_glAlphaFunc(GLenum func, GLclampf ref)
{
    ++SceneBench::g_glCalls;
    __real_glAlphaFunc(func, ref);
}
void __real_glBindTexture(GLenum target, GLuint texture);
// The counter sees calls, not changes of state. Binding the name that is already bound adds one
// just as a real change does, so redundant binds raise the calls per frame.
void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    ++SceneBench::g_glCalls;
    __real_glBindTexture(target, texture);
}
void __real_glBlendFunc(GLenum sfactor, GLenum dfactor);
void __wrap_glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    ++SceneBench::g_glCalls;
    __real_glBlendFunc(sfactor, dfactor);
}
void __real_glClear(GLbitfield mask);
// One call per clear, however many buffers the mask names. Setting the colour, depth and stencil
// clear values and then clearing all three buffers costs four counted calls.
void __wrap_glClear(GLbitfield mask)
{
    ++SceneBench::g_glCalls;
    __real_glClear(mask);
}
void __real_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void __wrap_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    ++SceneBench::g_glCalls;
    __real_glClearColor(red, green, blue, alpha);
}
void __real_glClearDepth(GLclampd depth);
void __wrap_glClearDepth(GLclampd depth)
{
    ++SceneBench::g_glCalls;
    __real_glClearDepth(depth);
}
void __real_glClearStencil(GLint s);
void __wrap_glClearStencil(GLint s)
{
    ++SceneBench::g_glCalls;
    __real_glClearStencil(s);
}
void __real_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void __wrap_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    ++SceneBench::g_glCalls;
    __real_glColor4f(red, green, blue, alpha);
}
void __real_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void __wrap_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    ++SceneBench::g_glCalls;
    __real_glColorMask(red, green, blue, alpha);
}
void __real_glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr);
void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr)
{
    ++SceneBench::g_glCalls;
    __real_glColorPointer(size, type, stride, ptr);
}
void __real_glCullFace(GLenum mode);
void __wrap_glCullFace(GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glCullFace(mode);
}
void __real_glDeleteTextures(GLsizei n, const GLuint *textures);
// Counts one per call whatever n is. Deleting ten names in one call adds 1, while ten single
// deletes add 10; the same holds for glGenTextures.
void __wrap_glDeleteTextures(GLsizei n, const GLuint *textures)
{
    ++SceneBench::g_glCalls;
    __real_glDeleteTextures(n, textures);
}
void __real_glDepthFunc(GLenum func);
void __wrap_glDepthFunc(GLenum func)
{
    ++SceneBench::g_glCalls;
    __real_glDepthFunc(func);
}
void __real_glDepthMask(GLboolean flag);
void __wrap_glDepthMask(GLboolean flag)
{
    ++SceneBench::g_glCalls;
    __real_glDepthMask(flag);
}
void __real_glDepthRange(GLclampd near_val, GLclampd far_val);
void __wrap_glDepthRange(GLclampd near_val, GLclampd far_val)
{
    ++SceneBench::g_glCalls;
    __real_glDepthRange(near_val, far_val);
}
void __real_glDisable(GLenum cap);
void __wrap_glDisable(GLenum cap)
{
    ++SceneBench::g_glCalls;
    __real_glDisable(cap);
}
void __real_glDisableClientState(GLenum cap);
void __wrap_glDisableClientState(GLenum cap)
{
    ++SceneBench::g_glCalls;
    __real_glDisableClientState(cap);
}
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
// A draw counts once regardless of how many vertices it covers. A draw of 30000 vertices adds the
// same 1 as a draw of 6, so batching shows up directly as fewer calls per sprite.
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++SceneBench::g_glCalls;
    __real_glDrawArrays(mode, first, count);
}
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices);
// Like glDrawArrays, one per call; the index count and index type make no difference to the total.
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices)
{
    ++SceneBench::g_glCalls;
    __real_glDrawElements(mode, count, type, indices);
}
void __real_glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels);
void __wrap_glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels)
{
    ++SceneBench::g_glCalls;
    __real_glDrawPixels(width, height, format, type, pixels);
}
void __real_glEnable(GLenum cap);
// Enabling a capability that is already enabled still counts, as does each matching glDisable.
// Toggles made around every draw therefore add two calls per draw.
void __wrap_glEnable(GLenum cap)
{
    ++SceneBench::g_glCalls;
    __real_glEnable(cap);
}
void __real_glEnableClientState(GLenum cap);
// Client-state switches are counted separately from the pointer calls. Turning one array on,
// pointing it and turning it off again costs three calls.
void __wrap_glEnableClientState(GLenum cap)
{
    ++SceneBench::g_glCalls;
    __real_glEnableClientState(cap);
}
void __real_glFinish(void);
// Counted like any other entry point. A glFinish made inside a measured span is included in that
// span's total.
void __wrap_glFinish(void)
{
    ++SceneBench::g_glCalls;
    __real_glFinish();
}
void __real_glFogf(GLenum pname, GLfloat param);
void __wrap_glFogf(GLenum pname, GLfloat param)
{
    ++SceneBench::g_glCalls;
    __real_glFogf(pname, param);
}
void __real_glFogfv(GLenum pname, const GLfloat *params);
void __wrap_glFogfv(GLenum pname, const GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glFogfv(pname, params);
}
void __real_glFogi(GLenum pname, GLint param);
void __wrap_glFogi(GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glFogi(pname, param);
}
void __real_glGenTextures(GLsizei n, GLuint *textures);
void __wrap_glGenTextures(GLsizei n, GLuint *textures)
{
    ++SceneBench::g_glCalls;
    __real_glGenTextures(n, textures);
}
void __real_glGetFloatv(GLenum pname, GLfloat *params);
// Queries count the same as state changes. A value the caller reads back from the GL each frame
// adds to the calls per frame even though it draws nothing.
void __wrap_glGetFloatv(GLenum pname, GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glGetFloatv(pname, params);
}
void __real_glGetIntegerv(GLenum pname, GLint *params);
void __wrap_glGetIntegerv(GLenum pname, GLint *params)
{
    ++SceneBench::g_glCalls;
    __real_glGetIntegerv(pname, params);
}
const GLubyte * __real_glGetString(GLenum name);
// The only wrapper with a result: the pointer from the real function is returned as it is, so
// callers see exactly the string the library gives.
const GLubyte * __wrap_glGetString(GLenum name)
{
    ++SceneBench::g_glCalls;
    return __real_glGetString(name);
}
void __real_glHint(GLenum target, GLenum mode);
void __wrap_glHint(GLenum target, GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glHint(target, mode);
}
void __real_glLightModelf(GLenum pname, GLfloat param);
void __wrap_glLightModelf(GLenum pname, GLfloat param)
{
    ++SceneBench::g_glCalls;
    __real_glLightModelf(pname, param);
}
void __real_glLightModelfv(GLenum pname, const GLfloat *params);
void __wrap_glLightModelfv(GLenum pname, const GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glLightModelfv(pname, params);
}
void __real_glLightModeli(GLenum pname, GLint param);
void __wrap_glLightModeli(GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glLightModeli(pname, param);
}
void __real_glLightf(GLenum light, GLenum pname, GLfloat param);
void __wrap_glLightf(GLenum light, GLenum pname, GLfloat param)
{
    ++SceneBench::g_glCalls;
    __real_glLightf(light, pname, param);
}
void __real_glLightfv(GLenum light, GLenum pname, const GLfloat *params);
void __wrap_glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glLightfv(light, pname, params);
}
void __real_glLineStipple(GLint factor, GLushort pattern);
void __wrap_glLineStipple(GLint factor, GLushort pattern)
{
    ++SceneBench::g_glCalls;
    __real_glLineStipple(factor, pattern);
}
void __real_glLineWidth(GLfloat width);
void __wrap_glLineWidth(GLfloat width)
{
    ++SceneBench::g_glCalls;
    __real_glLineWidth(width);
}
void __real_glLoadIdentity(void);
// Matrix work is counted call by call. Selecting a matrix mode and then loading or resetting that
// matrix are two separate counted calls.
void __wrap_glLoadIdentity(void)
{
    ++SceneBench::g_glCalls;
    __real_glLoadIdentity();
}
void __real_glLoadMatrixf(const GLfloat *m);
// One call per matrix load, whatever the matrix holds.
void __wrap_glLoadMatrixf(const GLfloat *m)
{
    ++SceneBench::g_glCalls;
    __real_glLoadMatrixf(m);
}
void __real_glMaterialf(GLenum face, GLenum pname, GLfloat param);
void __wrap_glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    ++SceneBench::g_glCalls;
    __real_glMaterialf(face, pname, param);
}
void __real_glMaterialfv(GLenum face, GLenum pname, const GLfloat *params);
void __wrap_glMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glMaterialfv(face, pname, params);
}
void __real_glMatrixMode(GLenum mode);
void __wrap_glMatrixMode(GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glMatrixMode(mode);
}
void __real_glNormalPointer(GLenum type, GLsizei stride, const GLvoid *ptr);
void __wrap_glNormalPointer(GLenum type, GLsizei stride, const GLvoid *ptr)
{
    ++SceneBench::g_glCalls;
    __real_glNormalPointer(type, stride, ptr);
}
void __real_glPixelStorei(GLenum pname, GLint param);
// Each pixel-store parameter is a call of its own. Setting both the pack and unpack alignment
// costs two.
void __wrap_glPixelStorei(GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glPixelStorei(pname, param);
}
void __real_glPixelZoom(GLfloat xfactor, GLfloat yfactor);
void __wrap_glPixelZoom(GLfloat xfactor, GLfloat yfactor)
{
    ++SceneBench::g_glCalls;
    __real_glPixelZoom(xfactor, yfactor);
}
void __real_glPointSize(GLfloat size);
void __wrap_glPointSize(GLfloat size)
{
    ++SceneBench::g_glCalls;
    __real_glPointSize(size);
}
void __real_glPolygonMode(GLenum face, GLenum mode);
void __wrap_glPolygonMode(GLenum face, GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glPolygonMode(face, mode);
}
void __real_glPolygonOffset(GLfloat factor, GLfloat units);
void __wrap_glPolygonOffset(GLfloat factor, GLfloat units)
{
    ++SceneBench::g_glCalls;
    __real_glPolygonOffset(factor, units);
}
void __real_glPopMatrix(void);
// Push and pop each count once, so a matched pair around a draw adds two calls besides the draw
// itself.
void __wrap_glPopMatrix(void)
{
    ++SceneBench::g_glCalls;
    __real_glPopMatrix();
}
void __real_glPushMatrix(void);
void __wrap_glPushMatrix(void)
{
    ++SceneBench::g_glCalls;
    __real_glPushMatrix();
}
void __real_glRasterPos2i(GLint x, GLint y);
void __wrap_glRasterPos2i(GLint x, GLint y)
{
    ++SceneBench::g_glCalls;
    __real_glRasterPos2i(x, y);
}
void __real_glReadBuffer(GLenum mode);
void __wrap_glReadBuffer(GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glReadBuffer(mode);
}
void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels);
void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels)
{
    ++SceneBench::g_glCalls;
    __real_glReadPixels(x, y, width, height, format, type, pixels);
}
void __real_glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
void __wrap_glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    ++SceneBench::g_glCalls;
    __real_glRectf(x1, y1, x2, y2);
}
void __real_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void __wrap_glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ++SceneBench::g_glCalls;
    __real_glScissor(x, y, width, height);
}
void __real_glShadeModel(GLenum mode);
void __wrap_glShadeModel(GLenum mode)
{
    ++SceneBench::g_glCalls;
    __real_glShadeModel(mode);
}
void __real_glStencilFunc(GLenum func, GLint ref, GLuint mask);
void __wrap_glStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    ++SceneBench::g_glCalls;
    __real_glStencilFunc(func, ref, mask);
}
void __real_glStencilMask(GLuint mask);
void __wrap_glStencilMask(GLuint mask)
{
    ++SceneBench::g_glCalls;
    __real_glStencilMask(mask);
}
void __real_glStencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void __wrap_glStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    ++SceneBench::g_glCalls;
    __real_glStencilOp(fail, zfail, zpass);
}
void __real_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr);
void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr)
{
    ++SceneBench::g_glCalls;
    __real_glTexCoordPointer(size, type, stride, ptr);
}
void __real_glTexEnvi(GLenum target, GLenum pname, GLint param);
void __wrap_glTexEnvi(GLenum target, GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glTexEnvi(target, pname, param);
}
void __real_glTexGenfv(GLenum coord, GLenum pname, const GLfloat *params);
void __wrap_glTexGenfv(GLenum coord, GLenum pname, const GLfloat *params)
{
    ++SceneBench::g_glCalls;
    __real_glTexGenfv(coord, pname, params);
}
void __real_glTexGeni(GLenum coord, GLenum pname, GLint param);
void __wrap_glTexGeni(GLenum coord, GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glTexGeni(coord, pname, param);
}
void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels);
// One call per uploaded level. A 32 × 32 picture whose full mip chain (32, 16, 8, 4, 2, 1) is
// uploaded level by level through this entry point adds six calls.
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels)
{
    ++SceneBench::g_glCalls;
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void __real_glTexParameteri(GLenum target, GLenum pname, GLint param);
// Each parameter is set by its own call. Setting a texture's minifying filter, magnifying filter
// and two wrap modes adds four calls.
void __wrap_glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    ++SceneBench::g_glCalls;
    __real_glTexParameteri(target, pname, param);
}
void __real_glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr);
// Pointing the vertex array counts once per call. Pointing it at null counts the same as pointing
// it at data, so setting an array and clearing it again afterwards costs two.
void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr)
{
    ++SceneBench::g_glCalls;
    __real_glVertexPointer(size, type, stride, ptr);
}
void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
// The last wrapped entry point. Any core function not wrapped in this block, and any function
// reached through an extension pointer, bypasses the counter entirely and adds nothing to the
// total.
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ++SceneBench::g_glCalls;
    __real_glViewport(x, y, width, height);
}
}
