// The graphics device on OpenGL 3.3 core through SDL2. CreateGLGraphicsSystem
// initialises SDL's video, makes a GL context on a hidden window and answers
// the adapter and format queries; CreateDevice makes the context current in
// the calling thread (which then owns it: every GL object is created, used and
// deleted there; other threads' uploads and releases wait for the next frame).
// With no window given the device draws into its hidden window, so it works
// headless with SDL_VIDEODRIVER=offscreen; a host passes its own SDL_Window
// (created with SDL_WINDOW_OPENGL after this system exists) and presents there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/device.h"

namespace orv {

// EError "OpenGL: " + reason when SDL's video or a 3.3 core context is not available.
std::shared_ptr<TGraphicsSystem> CreateGLGraphicsSystem();

// Extra controls of the OpenGL device (dynamic_cast the device to reach them).
class TGLDeviceControl {
public:
    virtual ~TGLDeviceControl() = default;
    // GL draw calls issued since the last Present, and in the frame before it.
    virtual int DrawCallsThisFrame() const = 0;
    virtual int DrawCallsLastFrame() const = 0;
    // Makes Present fail as a lost device does until Reset (for the host's tests).
    virtual void SimulateDeviceLost() = 0;
    // The texture memory the device reports (OpenGL has no query of its own).
    virtual void SetAvailableTextureMem(uint32_t bytes) = 0;
    // Runs the uploads and deletions other threads left (done at BeginScene and Present).
    virtual void ProcessPending() = 0;
    // Sends every queued primitive to OpenGL and waits until it is drawn.
    virtual void Finish() = 0;
    // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..."
    virtual std::string Description() const = 0;
};

}  // namespace orv
