#include "engine/platform/gl/gl_shaders.h"

#include <string>

#include "engine/core/exceptions.h"

namespace orv::gl {

// Vertex positions are pixels of the target with pixel centres on integers:
// half a pixel moves them onto GL's centres. Row 0 is the top row of every
// target; presenting flips the picture into the window.
const char* const VertexShaderSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec2 aTex0;
layout(location = 3) in vec2 aTex1;
layout(location = 4) in vec2 aTex2;
uniform vec2 uTargetSize;
out vec4 vDiffuse;
out vec2 vTex0;
out vec2 vTex1;
out vec2 vTex2;
void main() {
    vec2 p = (aPosition.xy + 0.5) / uTargetSize * 2.0 - 1.0;
    gl_Position = vec4(p, aPosition.z * 2.0 - 1.0, 1.0);
    vDiffuse = aDiffuse;
    vTex0 = aTex0;
    vTex1 = aTex1;
    vTex2 = aTex2;
}
)";

// Operations: 1 disable, 2 select arg1, 3 select arg2, 4 modulate,
// 5 modulate 2x, 6 modulate 4x, 7 add. Arguments: 0 diffuse, 1 current, 2 texture.
// Modulate 2x scales by 255/128, so that a colour of 0x80 keeps the other
// argument exactly as it is (0xFF808080 draws a picture unchanged).
const char* const FragmentShaderSource = R"(#version 330 core
in vec4 vDiffuse;
in vec2 vTex0;
in vec2 vTex1;
in vec2 vTex2;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform ivec4 uColorOp[3];
uniform ivec3 uAlphaOp[3];
out vec4 fragColor;

vec4 pick(int a, vec4 d, vec4 c, vec4 t) {
    if (a == 0) return d;
    if (a == 1) return c;
    return t;
}
vec4 combine(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return min(a * b * (255.0 / 128.0), 1.0);
    if (op == 6) return min(a * b * (255.0 / 64.0), 1.0);
    if (op == 7) return min(a + b, 1.0);
    return a;
}
void stage(int i, vec4 t, inout vec4 cur, inout bool done) {
    if (done) return;
    ivec4 c = uColorOp[i];
    ivec3 a = uAlphaOp[i];
    if (c.x == 1) {
        done = true;
        return;
    }
    vec4 tex = c.w != 0 ? t : vec4(0.0, 0.0, 0.0, 1.0);
    vec3 rgb = combine(c.x, pick(c.y, vDiffuse, cur, tex), pick(c.z, vDiffuse, cur, tex)).rgb;
    float alpha = a.x == 1 ? cur.a : combine(a.x, pick(a.y, vDiffuse, cur, tex), pick(a.z, vDiffuse, cur, tex)).a;
    cur = vec4(rgb, alpha);
}
void main() {
    vec4 cur = vDiffuse;
    bool done = false;
    vec4 t0 = texture(uTex0, vTex0);
    vec4 t1 = texture(uTex1, vTex1);
    vec4 t2 = texture(uTex2, vTex2);
    stage(0, t0, cur, done);
    stage(1, t1, cur, done);
    stage(2, t2, cur, done);
    fragColor = cur;
}
)";

namespace {

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw EError(std::string("OpenGL: shader does not compile: ") + log);
    }
    return shader;
}

}  // namespace

GLuint BuildShaderProgram() {
    const GLuint vs = Compile(GL_VERTEX_SHADER, VertexShaderSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShaderSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        throw EError("OpenGL: shader program does not link");
    }
    return program;
}

}  // namespace orv::gl
