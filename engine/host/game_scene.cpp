/*
 * Keeps what screens share: a status, a ring of typed keys, an optional transition effect and an
 * id by which the game host can find the scene again. Keys and effect have separate locks, so
 * typing never waits for an effect change. Effect hands out a shared reference, so an effect
 * replaced while someone still draws with it lives until that holder lets go.
 */
#include "engine/host/game_scene.h"

#include "engine/host/basic_game.h"

namespace orv {
namespace {

std::atomic<int32_t> nextSceneId{1};

}  // namespace

std::string SceneStatusName(uint8_t status) {
    switch (status) {
        case SceneFrozen:
            return "frozen";
        case SceneBackground:
            return "background";
        case SceneActive:
            return "active";
        default:
            return "status " + std::to_string(status);
    }
}

TSceneEffect::TSceneEffect(TGameScene& scene, int32_t duration)
    : duration(duration), scene_(&scene) {}

TGameScene::TGameScene() : id_(nextSceneId.fetch_add(1)) {}

TGameScene::~TGameScene() {
    if (TBasicGame* host = GameHost()) host->RemoveScene(this);
}

void TGameScene::SetStatus(uint8_t newStatus) {
    status = newStatus;
    activated = newStatus == SceneActive;
}

bool TGameScene::KeyPressed() {
    std::lock_guard guard(keyLock_);
    return keyRead_ != keyWrite_;
}

uint16_t TGameScene::ReadKey() {
    std::lock_guard guard(keyLock_);
    if (keyRead_ == keyWrite_) return 0;
    const uint16_t key = keyBuffer_[keyRead_];
    keyRead_ = static_cast<uint8_t>((keyRead_ + 1) % SceneKeyRing);
    return key;
}

void TGameScene::WriteKey(uint16_t key) {
    std::lock_guard guard(keyLock_);
    keyBuffer_[keyWrite_] = key;
    keyWrite_ = static_cast<uint8_t>((keyWrite_ + 1) % SceneKeyRing);
    // Equal positions mean an empty ring, so a write that catches up with the read position drops
    // the oldest key. With read 0 and write 63, the new key fills slot 63, write wraps to 0 and
    // read moves to 1.
    if (keyWrite_ == keyRead_) keyRead_ = static_cast<uint8_t>((keyRead_ + 1) % SceneKeyRing);
}

void TGameScene::ClearKeyBuffer() {
    std::lock_guard guard(keyLock_);
    keyRead_ = keyWrite_ = 0;
}

std::shared_ptr<TSceneEffect> TGameScene::Effect() const {
    std::lock_guard guard(effectLock_);
    return effect_;
}

void TGameScene::SetEffect(std::shared_ptr<TSceneEffect> effect) {
    std::shared_ptr<TSceneEffect> old;
    {
        std::lock_guard guard(effectLock_);
        old = std::move(effect_);
        effect_ = std::move(effect);
    }
    // The old effect goes here, outside the lock (its destructor may touch the scene).
}

void TGameScene::ClearEffect(const TSceneEffect* effect) {
    // Declared outside the locked block so that the effect is released after the lock is given up,
    // as in SetEffect.
    std::shared_ptr<TSceneEffect> old;
    {
        std::lock_guard guard(effectLock_);
        if (effect_.get() != effect) return;
        old = std::move(effect_);
    }
}

TGameScene* SceneById(int32_t id) {
    TBasicGame* host = GameHost();
    return host ? host->FindScene(id) : nullptr;
}

}  // namespace orv
