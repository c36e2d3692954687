#include <windows.h>

#include "base/handles_win32.h"
#include "base/utf.h"
#include "desktop/registry.h"

namespace {

HKEY root(Hive hive) {
    return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HResult code(LSTATUS status) {
    return hresult_from_win32(static_cast<std::uint32_t>(status));
}

Status from(LSTATUS status) {
    if (status == ERROR_SUCCESS) return {};
    return fail(code(status));
}

class SystemRegistry final : public Registry {
  public:
    Result<RegistryValue> read_value(Hive hive, std::string_view key,
                                     std::string_view name) override {
        UniqueKey opened;
        LSTATUS status = RegOpenKeyExW(root(hive), to_wide(key).c_str(), 0, KEY_READ, opened.put());
        if (status != ERROR_SUCCESS) return fail(code(status));
        const std::wstring value_name = to_wide(name);
        RegistryValue value;
        DWORD size = 0;
        DWORD type = 0;
        for (;;) {
            status = RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, &type,
                                      value.data.empty() ? nullptr : value.data.data(), &size);
            if (status == ERROR_MORE_DATA ||
                (status == ERROR_SUCCESS && value.data.size() < size)) {
                value.data.resize(size);  // the value grew between the two calls, or a first sizing
                continue;
            }
            break;
        }
        if (status != ERROR_SUCCESS) return fail(code(status));
        value.data.resize(size);
        value.type = type;
        return value;
    }

    Status write_value(Hive hive, std::string_view key, std::string_view name,
                       const RegistryValue& value, bool create_key) override {
        UniqueKey opened;
        const std::wstring path = to_wide(key);
        const LSTATUS status =
            create_key
                ? RegCreateKeyExW(root(hive), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr,
                                  opened.put(), nullptr)
                : RegOpenKeyExW(root(hive), path.c_str(), 0, KEY_WRITE, opened.put());
        if (status != ERROR_SUCCESS) return from(status);
        return from(RegSetValueExW(opened.get(), to_wide(name).c_str(), 0, value.type,
                                   value.data.data(), static_cast<DWORD>(value.data.size())));
    }

    Status delete_value(Hive hive, std::string_view key, std::string_view name) override {
        UniqueKey opened;
        const LSTATUS status =
            RegOpenKeyExW(root(hive), to_wide(key).c_str(), 0, KEY_WRITE, opened.put());
        if (status != ERROR_SUCCESS) return from(status);
        return from(RegDeleteValueW(opened.get(), to_wide(name).c_str()));
    }
};

}  // namespace

std::unique_ptr<Registry> make_system_registry() {
    return std::make_unique<SystemRegistry>();
}
