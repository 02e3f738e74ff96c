// The one shader program of the OpenGL device: pre-transformed vertices placed
// so that integer coordinates are pixel centres, and the texture stages'
// colour and alpha operations chosen by uniforms set from the stage states.
#pragma once

namespace orv::gl {

extern const char* const VertexShaderSource;
extern const char* const FragmentShaderSource;

}  // namespace orv::gl
