// The OpenGL graphics system: SDL's video, the hidden window and its 3.3 core
// context, the adapter and format queries, and the making of the device.
#include "engine/platform/gl/gl_device.h"

#include <memory>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/platform/gl/gl_internal.h"

namespace orv {
namespace gl {

// Reports a single adapter, number 0; the methods that look at the number refuse any other. The
// constructor reads GL's strings and limits once, while the context is current, so
// GetAdapterIdentifier and GetDeviceCaps can answer later with no context bound. Display modes are
// asked of SDL at each call.
class TGLSystem : public TGraphicsSystem {
public:
    TGLSystem();
    int GetAdapterCount() override { return 1; }
    TDeviceResult GetAdapterIdentifier(int adapter, uint32_t, TAdapterIdentifier& out) override;
    TDeviceResult GetAdapterDisplayMode(int adapter, TDisplayMode& out) override;
    int GetAdapterModeCount(int adapter) override;
    TDeviceResult EnumAdapterModes(int adapter, int mode, TDisplayMode& out) override;
    TDeviceResult GetDeviceCaps(int adapter, TDeviceCaps& out) override;
    TDeviceResult CheckDeviceFormat(int adapter, uint32_t adapterFormat, uint32_t usage,
                                    uint32_t resourceType, uint32_t format) override;
    TDeviceResult CheckDeviceMultiSampleType(int, uint32_t, bool, int multiSampleType) override {
        return multiSampleType == 0 ? DevOk : DevErrNotAvailable;
    }
    TDeviceResult CreateDevice(int adapter, void* window, uint32_t flags,
                               TPresentParameters& params,
                               std::shared_ptr<TGraphicsDevice>& out) override;

private:
    // Null only on the constructor's failure paths, each of which throws, so the methods use it
    // without a check.
    std::shared_ptr<TContext> context_;
    std::string vendor_;
};

TGLSystem::TGLSystem() : context_(std::make_shared<TContext>()) {
    // The context's destructor quits the subsystem; it must be set up first.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        context_.reset();
        throw EError(std::string("OpenGL: SDL video is not available: ") + SDL_GetError());
    }
    // SDL uses these attributes when it makes the window and the context, so they have to be set
    // before both calls below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    context_->hiddenWindow =
        SDL_CreateWindow("Orvandel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!context_->hiddenWindow) {
        // Copied before the reset, because tearing the context down calls SDL again and could
        // replace the message.
        const std::string why = SDL_GetError();
        context_.reset();
        throw EError("OpenGL: cannot create a window: " + why);
    }
    context_->context = SDL_GL_CreateContext(context_->hiddenWindow);
    if (!context_->context) {
        const std::string why = SDL_GetError();
        context_.reset();
        throw EError("OpenGL: no 3.3 core context: " + why);
    }
    // A core profile no longer offers the extensions as one string, so the names are fetched one
    // by one by index.
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const std::string e =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e == "GL_EXT_texture_compression_s3tc") context_->s3tc = true;
        if (e == "GL_EXT_texture_filter_anisotropic" || e == "GL_ARB_texture_filter_anisotropic") {
            context_->anisotropic = true;
        }
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context_->maxTextureSize);
    // glGetString returns null on an error, and a std::string must not be built from null; such a
    // value becomes empty text.
    const auto text = [](GLenum what) {
        const auto* s = reinterpret_cast<const char*>(glGetString(what));
        return std::string(s ? s : "");
    };
    context_->description = "OpenGL " + text(GL_VERSION) + ", " + text(GL_RENDERER);
    vendor_ = text(GL_VENDOR);
    // A context can be current in only one thread at a time. Letting go of it here leaves
    // CreateDevice free to bind it to another window, or from another thread.
    SDL_GL_MakeCurrent(context_->hiddenWindow, nullptr);
}

TDeviceResult TGLSystem::GetAdapterIdentifier(int adapter, uint32_t, TAdapterIdentifier& out) {
    if (adapter != 0) return DevErrInvalidCall;
    out.driver = vendor_;
    out.description = context_->description;
    return DevOk;
}

TDeviceResult TGLSystem::GetAdapterDisplayMode(int adapter, TDisplayMode& out) {
    if (adapter != 0) return DevErrInvalidCall;
    SDL_DisplayMode m;
    // When SDL cannot tell the desktop mode, 1024x768 at 60 Hz is reported, so the query still
    // succeeds.
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) m = {0, 1024, 768, 60, nullptr};
    out = {m.w, m.h, m.refresh_rate, DevFmtX8R8G8B8};
    return DevOk;
}

int TGLSystem::GetAdapterModeCount(int adapter) {
    if (adapter != 0) return 0;
    const int n = SDL_GetNumDisplayModes(0);
    // SDL returns a negative number on failure; as 0 it makes a caller's loop over the modes do
    // nothing.
    return n > 0 ? n : 0;
}

TDeviceResult TGLSystem::EnumAdapterModes(int adapter, int mode, TDisplayMode& out) {
    SDL_DisplayMode m;
    // The mode index is not checked here: SDL fails for one out of range, and out is then left as
    // it was.
    if (adapter != 0 || SDL_GetDisplayMode(0, mode, &m) != 0) return DevErrInvalidCall;
    out = {m.w, m.h, m.refresh_rate, DevFmtX8R8G8B8};
    return DevOk;
}

TDeviceResult TGLSystem::GetDeviceCaps(int adapter, TDeviceCaps& out) {
    if (adapter != 0) return DevErrInvalidCall;
    out.textureCaps = 0;  // any size, any shape
    // GL has one size limit for both sides of a 2D texture: a limit of 16384 is reported as 16384
    // by 16384.
    out.maxTextureWidth = out.maxTextureHeight = context_->maxTextureSize;
    return DevOk;
}

TDeviceResult TGLSystem::CheckDeviceFormat(int adapter, uint32_t, uint32_t usage, uint32_t,
                                           uint32_t format) {
    if (adapter != 0) return DevErrInvalidCall;
    // Depth formats are settled first and never reach FormatOf, which is asked only about the
    // remaining usages.
    if (usage & UsageDepthStencil) {
        return format == DevFmtD16 || format == DevFmtD24X8 || format == DevFmtD24S8 ||
                       format == DevFmtD32
                   ? DevOk
                   : DevErrNotAvailable;
    }
    // The S3TC flag found at start-up takes part in the answer, so a format may be available on
    // one machine and not on another. A unitBytes of 0 means unsupported.
    const TFormat f = FormatOf(format, usage & UsageRenderTarget, context_->s3tc);
    return f.unitBytes > 0 ? DevOk : DevErrNotAvailable;
}

TDeviceResult TGLSystem::CreateDevice(int adapter, void* window, uint32_t,
                                      TPresentParameters& params,
                                      std::shared_ptr<TGraphicsDevice>& out) {
    if (adapter != 0) return DevErrInvalidCall;
    // The window argument wins, then the one in params, then the hidden window, so a device can be
    // made without a visible window.
    SDL_Window* target = static_cast<SDL_Window*>(window ? window : params.deviceWindow);
    if (!target) target = context_->hiddenWindow;
    if (SDL_GL_MakeCurrent(target, context_->context) != 0) {
        LogLineAlways(std::string("OpenGL: cannot use the window: ") + SDL_GetError());
        return DevErrInvalidCall;
    }
    try {
        // Runs with the context already current on this thread. On success it stays current; on
        // failure it is unbound again and the error becomes a log line and a result code.
        out = MakeDevice(context_, target, params);
    } catch (const TBaseException& e) {
        LogLineAlways(e.Text());
        SDL_GL_MakeCurrent(target, nullptr);
        return DevErrNotAvailable;
    }
    return DevOk;
}

}  // namespace gl

// The constructor does all the set-up, so this throws EError when SDL video, the window or the
// context cannot be had.
std::shared_ptr<TGraphicsSystem> CreateGLGraphicsSystem() {
    return std::make_shared<gl::TGLSystem>();
}

}  // namespace orv
