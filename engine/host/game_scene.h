// TGameScene, the contract between the game host and every screen: status
// (frozen, background, active), drawing order, processing rate, a transition
// effect, a shadow fill and a ring of typed keys. TSceneEffect is the base of
// the transition effects that draw a scene while they run. The UI scene
// (a scene that owns a control tree) derives from TGameScene and answers the
// host's input questions through the virtual operations below.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace orv {

enum TSceneStatus : uint8_t { SceneFrozen = 0, SceneBackground = 1, SceneActive = 2 };

// "frozen", "background", "active" (other values "status " + number).
std::string SceneStatusName(uint8_t status);

class TGameScene;

// Draws its scene in place of the scene's Render while it exists. The host
// adds the frame time to elapsed every frame; when the effect sets done, the
// host sends "ENGINE\EffectDone" with the scene's id and drops the effect.
class TSceneEffect {
public:
    TSceneEffect(TGameScene& scene, int32_t duration);
    virtual ~TSceneEffect() = default;
    TSceneEffect(const TSceneEffect&) = delete;
    TSceneEffect& operator=(const TSceneEffect&) = delete;

    virtual void DrawScene() = 0;  // slot 0
    // The class name in the frame log.
    virtual const char* ClassName() const { return "TSceneEffect"; }

    TGameScene& Scene() const { return *scene_; }

    std::atomic<int32_t> elapsed{0};  // ms
    int32_t duration = 0;             // ms
    std::atomic<bool> done{false};

private:
    TGameScene* scene_;
};

constexpr int SceneKeyRing = 64;  // holds 63 keys

// Fields read by the frame thread and written by screens in other threads are
// atomic; the key ring has a lock of its own.
class TGameScene {
public:
    TGameScene();
    // Leaves the program's game host first, so the host never holds a freed scene.
    virtual ~TGameScene();
    TGameScene(const TGameScene&) = delete;
    TGameScene& operator=(const TGameScene&) = delete;

    // Slots, in order.
    virtual void SetStatus(uint8_t newStatus);  // status and activated
    // Called at the scene's frequency; the results of all scenes are or-ed and
    // a non-zero result asks for a redraw.
    virtual int32_t Process() = 0;
    // Draws the scene with the painter (between BeginPaint and EndPaint).
    virtual void Render() = 0;
    virtual bool KeyPressed();
    // 0 when the ring is empty; else low byte the character, high byte the scan code.
    virtual uint16_t ReadKey();
    // A full ring loses its oldest key.
    virtual void WriteKey(uint16_t key);
    virtual void ClearKeyBuffer();
    // After the display settings changed and the graphics were restored.
    virtual void onResize() {}
    // The mouse in game coordinates; buttons 1 left, 2 right, 3 middle.
    virtual void onMouseMove(int32_t, int32_t) {}
    virtual void onMouseButtons(uint8_t, bool) {}
    virtual void onMouseWheel(int32_t) {}

    // Questions the host asks about scenes that own a control tree. The base
    // answers for a scene without one.
    // The class name in the frame log.
    virtual const char* ClassName() const { return "TGameScene"; }
    // The name in messages and events ("UI\" + name + "\KeyDown"); the class name by default.
    virtual std::string SceneName() const { return ClassName(); }
    // Active, with an enabled root control: gets mouse calls, typed keys and key presses.
    virtual bool TakesInput() const { return false; }
    // A modal control is set and it is not this scene's root.
    virtual bool BlockedByModal() const { return false; }
    // Before each processing pass: the root control's order := zOrder (under the UI lock).
    virtual void UpdateRootOrder() {}

    // The effect drawing the scene, or none. The host holds a reference while
    // it draws, so replacing an effect from another thread is safe.
    std::shared_ptr<TSceneEffect> Effect() const;
    // Replaces the effect (none clears it).
    void SetEffect(std::shared_ptr<TSceneEffect> effect);
    // Only when it is still the given one (the host, when that effect is done).
    void ClearEffect(const TSceneEffect* effect);

    // A number that names the scene in event tags ("ENGINE\EffectDone"); never 0.
    int32_t Id() const { return id_; }

    std::atomic<uint8_t> status{SceneFrozen};
    std::atomic<bool> transparent{false};     // does not cover the whole screen
    std::atomic<int32_t> frequency{75};       // Process calls per second; <= 0: once per pass
    std::atomic<int32_t> zOrder{0};           // higher is on top
    std::atomic<bool> activated{false};       // status = active
    std::atomic<uint32_t> shadowColor{0};     // ARGB filled over the screen before the scene
    std::atomic<int32_t> timeAccumulator{0};  // ms owed to Process calls (the host's)

private:
    mutable std::mutex effectLock_;  // guards effect_
    std::shared_ptr<TSceneEffect> effect_;
    std::mutex keyLock_;  // guards the ring
    uint16_t keyBuffer_[SceneKeyRing] = {};
    uint8_t keyRead_ = 0, keyWrite_ = 0;
    int32_t id_;
};

// Makes an effect for a scene (its constructor takes the scene first) and
// sets it as the scene's effect, replacing any other.
template <typename E, typename... A>
std::shared_ptr<E> StartEffect(TGameScene& scene, A&&... args) {
    auto effect = std::make_shared<E>(scene, std::forward<A>(args)...);
    scene.SetEffect(effect);
    return effect;
}

// The scene of an id, from the program's game host (nullptr when it holds none).
TGameScene* SceneById(int32_t id);

}  // namespace orv
