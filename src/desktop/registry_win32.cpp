#include <windows.h>

#include "base/wide_text.h"
#include "desktop/registry.h"

namespace {

class UniqueKey {
public:
    UniqueKey() = default;
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    ~UniqueKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

HKEY root(Hive hive) {
    return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HResult from(LSTATUS status) {
    return hresult_from_win32(static_cast<std::uint32_t>(status));
}

class SystemRegistry final : public Registry {
public:
    RegistryResult<RegistryValue> read_value(Hive hive, std::string_view key,
                                             std::string_view name) override {
        UniqueKey opened;
        LSTATUS status = RegOpenKeyExW(root(hive), to_wide(key).c_str(), 0, KEY_READ, opened.out());
        if (status != ERROR_SUCCESS) return {{}, from(status)};
        const std::wstring value_name = to_wide(name);
        RegistryValue value;
        DWORD size = 0;
        DWORD type = 0;
        for (;;) {
            status = RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, &type,
                                      value.data.empty() ? nullptr : value.data.data(), &size);
            if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && value.data.size() < size)) {
                value.data.resize(size);  // the value grew between the two calls, or a first sizing
                continue;
            }
            break;
        }
        if (status != ERROR_SUCCESS) return {{}, from(status)};
        value.data.resize(size);
        value.type = type;
        return {std::move(value), hresult_ok};
    }

    HResult write_value(Hive hive, std::string_view key, std::string_view name,
                        const RegistryValue& value, bool create_key) override {
        UniqueKey opened;
        const std::wstring path = to_wide(key);
        const LSTATUS status =
            create_key ? RegCreateKeyExW(root(hive), path.c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr,
                                         opened.out(), nullptr)
                       : RegOpenKeyExW(root(hive), path.c_str(), 0, KEY_WRITE, opened.out());
        if (status != ERROR_SUCCESS) return from(status);
        return from(RegSetValueExW(opened.get(), to_wide(name).c_str(), 0, value.type,
                                   value.data.data(), static_cast<DWORD>(value.data.size())));
    }

    HResult delete_value(Hive hive, std::string_view key, std::string_view name) override {
        UniqueKey opened;
        const LSTATUS status = RegOpenKeyExW(root(hive), to_wide(key).c_str(), 0, KEY_WRITE, opened.out());
        if (status != ERROR_SUCCESS) return from(status);
        return from(RegDeleteValueW(opened.get(), to_wide(name).c_str()));
    }
};

}  // namespace

std::unique_ptr<Registry> make_system_registry() {
    return std::make_unique<SystemRegistry>();
}
