#pragma once

#include <string>
#include <vector>

// The text items of a context menu, in display order; the chosen item is
// reported by its index from 0.
class IPopupMenu {
public:
    void addItem(std::string text) { items_.push_back(std::move(text)); }
    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::string& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
};
