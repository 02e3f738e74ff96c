// The one shader program of the OpenGL device: pre-transformed vertices placed
// so that integer coordinates are pixel centres, and the texture stages'
// colour and alpha operations chosen by uniforms set from the stage states.
#pragma once

#include "engine/platform/gl/gl_internal.h"

namespace orv::gl {

extern const char* const VertexShaderSource;
extern const char* const FragmentShaderSource;

// Compiles and links the program in the current context. EError "OpenGL: " +
// reason when a shader does not compile or the program does not link.
GLuint BuildShaderProgram();

}  // namespace orv::gl
