// Internal to the control-file units: the store's tree, key hash and their lock.
#pragma once

#include <shared_mutex>
#include <string>

#include "engine/core/ctl_nodes.h"
#include "engine/core/str_hash.h"

namespace orv::ctl_detail {

struct TCtlStore {
    std::shared_mutex mutex;    // guards everything below; readers share it
    TCtlTree root{true, true};  // children: the loaded files, in load order
    TStrHash<TCtlTree> keys{256};
    int nextHandle = 1;
};

TCtlStore& Store();

// A key as the hash holds it: upper case, without a trailing "\".
std::string NormalKey(const std::string& key);

// Registers the key of node and of every named node below it (under the lock).
void RegisterKeys(TCtlStore& store, TCtlTree* node);

}  // namespace orv::ctl_detail
