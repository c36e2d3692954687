#pragma once
// An in-memory registry for the start-with-Windows rules. It can refuse every change under
// HKEY_LOCAL_MACHINE, as Windows does for a user without administrator rights, fail chosen
// operations, and logs each operation in order.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/registry.h"

class MemoryRegistry final : public Registry {
  public:
    enum class Op { Read, Write, Delete };

    // Changes under HKEY_LOCAL_MACHINE are refused with access denied.
    bool refuse_machine_changes = false;

    // The next matching operations fail with the given error, before touching anything.
    struct Failure {
        Op op;
        Hive hive;
        std::string key;
        HResult error;
    };
    std::vector<Failure> failures;

    std::vector<std::string> log;

    void add_key(Hive hive, const std::string& key) { keys_.insert({hive, key}); }
    bool has_key(Hive hive, const std::string& key) const { return keys_.count({hive, key}) != 0; }

    void put(Hive hive, const std::string& key, const std::string& name, RegistryValue value) {
        add_key(hive, key);
        values_[{hive, key, name}] = std::move(value);
    }
    const RegistryValue* get(Hive hive, const std::string& key, const std::string& name) const {
        const auto found = values_.find({hive, key, name});
        return found == values_.end() ? nullptr : &found->second;
    }

    Result<RegistryValue> read_value(Hive hive, std::string_view key,
                                     std::string_view name) override {
        note("read", hive, key);
        if (const HResult error = injected(Op::Read, hive, key)) return fail(error);
        const RegistryValue* value = get(hive, std::string(key), std::string(name));
        if (!value) return fail(hresult_not_found);
        return *value;
    }

    Status write_value(Hive hive, std::string_view key, std::string_view name,
                       const RegistryValue& value, bool create_key) override {
        note(create_key ? "create+write" : "write", hive, key);
        if (const HResult error = injected(Op::Write, hive, key)) return fail(error);
        if (hive == Hive::LocalMachine && refuse_machine_changes)
            return fail(hresult_access_denied);
        if (!has_key(hive, std::string(key))) {
            if (!create_key) return fail(hresult_not_found);
            add_key(hive, std::string(key));
        }
        values_[{hive, std::string(key), std::string(name)}] = value;
        return {};
    }

    Status delete_value(Hive hive, std::string_view key, std::string_view name) override {
        note("delete", hive, key);
        if (const HResult error = injected(Op::Delete, hive, key)) return fail(error);
        if (!has_key(hive, std::string(key))) return fail(hresult_not_found);
        if (hive == Hive::LocalMachine && refuse_machine_changes)
            return fail(hresult_access_denied);
        if (!values_.erase({hive, std::string(key), std::string(name)}))
            return fail(hresult_not_found);
        return {};
    }

  private:
    void note(const char* op, Hive hive, std::string_view key) {
        const bool run = key.find("StartupApproved") == std::string_view::npos;
        log.push_back(std::string(op) + (hive == Hive::LocalMachine ? " HKLM " : " HKCU ") +
                      (run ? "Run" : "StartupApproved"));
    }

    HResult injected(Op op, Hive hive, std::string_view key) {
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (it->op == op && it->hive == hive && it->key == key) {
                const HResult error = it->error;
                failures.erase(it);
                return error;
            }
        }
        return hresult_ok;
    }

    std::set<std::pair<Hive, std::string>> keys_;
    std::map<std::tuple<Hive, std::string, std::string>, RegistryValue> values_;
};
