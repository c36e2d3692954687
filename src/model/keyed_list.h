#pragma once
// Lists of what belongs to one monitor each (its levels, its day and night levels, its level
// set by hand), found by the monitor's key: one item a key.

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

// The item of the monitor with this key; null when the list has none.
template <typename Item>
[[nodiscard]] const Item* find_by_key(const std::vector<Item>& items, std::string_view key) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.key == key; });
    return found == items.end() ? nullptr : &*found;
}

// Puts the item in place of the one of its key, or at the end when the list has none.
template <typename Item>
void put_by_key(std::vector<Item>& items, Item item) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item& own) { return own.key == item.key; });
    if (found != items.end()) {
        *found = std::move(item);
    } else {
        items.push_back(std::move(item));
    }
}
