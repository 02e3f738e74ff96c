// TStrHash: a string-keyed hash table of object references with a fixed
// number of buckets, used for control-file keys, image handles and sound names.
// Keys compare exactly; callers that want case-insensitive keys upper-case them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"

namespace orv {

template <typename T>
class TStrHash {
public:
    // Result of the last Put, Get, Remove, FirstKey or NextKey.
    enum TStatus : int { Done = 0, TableEmpty = 1, KeyNotFound = 2, IterationFinished = 3 };

    explicit TStrHash(int bucketCount = 256)
        : buckets_(static_cast<size_t>(bucketCount > 0 ? bucketCount : 1)) {}

    // The sum of the key's character codes modulo the bucket count.
    int BucketOf(const std::string& key) const {
        unsigned sum = 0;
        for (unsigned char c : key)
            sum += c;
        return static_cast<int>(sum % buckets_.size());
    }

    // Replaces the object of an equal key, or appends an entry to the key's bucket.
    void Put(const std::string& key, T* object) {
        TBucket& b = buckets_[static_cast<size_t>(BucketOf(key))];
        for (TEntry& e : b.entries) {
            if (e.key == key) {
                e.object = object;
                status_ = Done;
                return;
            }
        }
        if (static_cast<int>(b.entries.size()) == b.capacity) {
            b.capacity += b.capacity / 4 + 8;
            b.entries.reserve(static_cast<size_t>(b.capacity));
        }
        b.entries.push_back({key, object});
        ++count_;
        status_ = Done;
    }

    // The object, or nullptr with status KeyNotFound.
    T* Get(const std::string& key) {
        T* object = Find(key);
        status_ = object || Contains(key) ? Done : KeyNotFound;
        return object;
    }

    // Get without touching the status, for readers that share the table.
    T* Find(const std::string& key) const {
        const TEntry* e = Lookup(key);
        return e ? e->object : nullptr;
    }
    bool Contains(const std::string& key) const { return Lookup(key) != nullptr; }

    // The bucket's last entry takes the removed one's place; a bucket with more
    // than 8 free entries gives 8 back.
    void Remove(const std::string& key) {
        TBucket& b = buckets_[static_cast<size_t>(BucketOf(key))];
        for (size_t i = 0; i < b.entries.size(); ++i) {
            if (b.entries[i].key != key) continue;
            if (i + 1 != b.entries.size()) b.entries[i] = std::move(b.entries.back());
            b.entries.pop_back();
            --count_;
            if (b.capacity - static_cast<int>(b.entries.size()) > 8) {
                b.capacity -= 8;
                b.entries.shrink_to_fit();
                b.entries.reserve(static_cast<size_t>(b.capacity));
            }
            status_ = Done;
            return;
        }
        status_ = KeyNotFound;
    }

    // Iteration in bucket order and, within a bucket, entry order:
    // FirstKey, then while the key is not empty: use it, NextKey.
    // Adding or removing keys during an iteration is not supported.
    std::string FirstKey() {
        iterBucket_ = 0;
        iterEntry_ = 0;
        if (count_ == 0) {
            status_ = TableEmpty;
            return "";
        }
        return Advance();
    }
    std::string NextKey() {
        ++iterEntry_;
        return Advance();
    }

    int Status() const { return status_; }
    int Count() const { return count_; }
    int BucketCount() const { return static_cast<int>(buckets_.size()); }
    int BucketSize(int bucket) const { return static_cast<int>(At(bucket).entries.size()); }
    int BucketCapacity(int bucket) const { return At(bucket).capacity; }

    void Clear() {
        for (TBucket& b : buckets_)
            b = TBucket{};
        count_ = 0;
        status_ = Done;
    }

private:
    struct TEntry {
        std::string key;
        T* object;
    };
    struct TBucket {
        int capacity = 1;
        std::vector<TEntry> entries;
    };

    const TEntry* Lookup(const std::string& key) const {
        const TBucket& b = buckets_[static_cast<size_t>(BucketOf(key))];
        for (const TEntry& e : b.entries) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }

    const TBucket& At(int bucket) const {
        if (bucket < 0 || bucket >= BucketCount()) {
            throw ERangeError("Hash bucket index out of range: " + std::to_string(bucket));
        }
        return buckets_[static_cast<size_t>(bucket)];
    }

    std::string Advance() {
        while (iterBucket_ < buckets_.size()) {
            const TBucket& b = buckets_[iterBucket_];
            if (iterEntry_ < b.entries.size()) {
                status_ = Done;
                return b.entries[iterEntry_].key;
            }
            ++iterBucket_;
            iterEntry_ = 0;
        }
        status_ = IterationFinished;
        return "";
    }

    std::vector<TBucket> buckets_;
    int count_ = 0;
    int status_ = Done;
    size_t iterBucket_ = 0;
    size_t iterEntry_ = 0;
};

}  // namespace orv
