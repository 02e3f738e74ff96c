// TGenericTree: an ordered tree whose nodes each carry one data object; the
// control-file store keeps its files, sections and values in one. A node is
// the tree below it: deleting a node frees its children (last first), its data
// when it owns it, and takes it out of its parent's list.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/exceptions.h"

namespace orv {

template <typename T>
class TGenericTree {
public:
    // A root node. ownsData: free the data with the node. keepOrder: when a node
    // is removed, its later siblings move up one place (otherwise the last
    // sibling takes its place).
    explicit TGenericTree(bool ownsData = true, bool keepOrder = true, T* data = nullptr)
        : data_(data), ownsData_(ownsData), keepOrder_(keepOrder) {}

    ~TGenericTree() {
        while (!children_.empty())
            delete children_.back();
        if (ownsData_) delete data_;
        if (parent_) parent_->Unlink(index_);
    }

    TGenericTree(const TGenericTree&) = delete;
    TGenericTree& operator=(const TGenericTree&) = delete;

    // Appends a child carrying data, with this node's flags; returns its index.
    int AddChild(T* data) {
        return AdoptChild(std::make_unique<TGenericTree>(ownsData_, keepOrder_, data));
    }
    int AddChild(std::unique_ptr<T> data) { return AddChild(data.release()); }

    // Appends a whole detached tree as the last child; returns its index.
    int AdoptChild(std::unique_ptr<TGenericTree> child) {
        TGenericTree* c = child.release();
        c->parent_ = this;
        c->index_ = static_cast<int>(children_.size());
        children_.push_back(c);
        return c->index_;
    }

    // Takes a child out of the tree, alive, as a root of its own.
    std::unique_ptr<TGenericTree> DetachChild(int index) {
        TGenericTree* c = children_.at(CheckedIndex(index));
        Unlink(index);
        c->parent_ = nullptr;
        c->index_ = 0;
        return std::unique_ptr<TGenericTree>(c);
    }

    void DeleteChild(int index) { delete children_.at(CheckedIndex(index)); }

    TGenericTree* Child(int index) const { return children_[CheckedIndex(index)]; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    TGenericTree* Parent() const { return parent_; }
    int Index() const { return index_; }

    T* Data() const { return data_; }
    // Puts new data in place of the old, which is freed when the node owns it.
    void ReplaceData(std::unique_ptr<T> data) {
        if (ownsData_) delete data_;
        data_ = data.release();
    }

    bool OwnsData() const { return ownsData_; }
    bool KeepOrder() const { return keepOrder_; }

private:
    size_t CheckedIndex(int index) const {
        if (index < 0 || index >= ChildCount()) {
            throw ERangeError("Tree child index out of range: " + std::to_string(index));
        }
        return static_cast<size_t>(index);
    }

    // Drops the child at index from the list (the child itself lives on).
    void Unlink(int index) {
        size_t i = static_cast<size_t>(index);
        if (i >= children_.size()) return;
        if (keepOrder_) {
            children_.erase(children_.begin() + index);
            for (size_t k = i; k < children_.size(); ++k)
                children_[k]->index_ = static_cast<int>(k);
        } else {
            children_[i] = children_.back();
            children_.pop_back();
            if (i < children_.size()) children_[i]->index_ = index;
        }
    }

    TGenericTree* parent_ = nullptr;
    int index_ = 0;
    T* data_;
    bool ownsData_;
    bool keepOrder_;
    std::vector<TGenericTree*> children_;  // owned
};

}  // namespace orv
