#include <gtest/gtest.h>

#include "app/autostart_registration.h"
#include "desktop/autostart.h"
#include "support/memory_registry.h"

namespace {

constexpr const char* app_path_command = "\"C:\\Program Files\\Tenebryx\\tenebryx.exe\" --hidden";
constexpr Hive HKLM = Hive::LocalMachine;
constexpr Hive HKCU = Hive::CurrentUser;

using Bytes = std::vector<std::uint8_t>;
using Log = std::vector<std::string>;

// The outcome as the code it carries; hresult_ok for success.
template <class T>
HResult code(const Result<T>& result) {
    return result.ok() ? hresult_ok : result.error();
}

Bytes utf16le(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

RegistryValue sz(std::u16string_view text) {
    Bytes data = utf16le(text);
    data.insert(data.end(), {0, 0});
    return {reg_type::sz, data};
}

// A StartupApproved value as Task Manager writes it for a disabled entry: 0x03 and a time stamp.
RegistryValue disabled_by_task_manager() {
    return {reg_type::binary, {0x03, 0, 0, 0, 0x5E, 0x1C, 0x33, 0x7A, 0x12, 0xD9, 0xD8, 0x01}};
}

// A registry as a fresh Windows has it: both keys exist in both hives, nothing of ours.
struct Fixture {
    MemoryRegistry* registry = nullptr;
    std::unique_ptr<AutoStart> autostart;

    explicit Fixture(std::string command = app_path_command) {
        auto owned = std::make_unique<MemoryRegistry>();
        registry = owned.get();
        for (Hive hive : {HKLM, HKCU}) {
            registry->add_key(hive, run_key);
            registry->add_key(hive, startup_approved_key);
        }
        autostart = std::make_unique<AutoStart>(std::move(owned), "Tenebryx", std::move(command));
    }
    const RegistryValue* run(Hive hive) const { return registry->get(hive, run_key, "Tenebryx"); }
    const RegistryValue* approved(Hive hive) const {
        return registry->get(hive, startup_approved_key, "Tenebryx");
    }
};

}  // namespace

TEST(AutoStartLayout, RunValueIsTheCommandAndASpaceInUtf16WithItsNul) {
    struct Case {
        std::string command;
        std::u16string expected;
    };
    const Case cases[] = {
        {app_path_command, u"\"C:\\Program Files\\Tenebryx\\tenebryx.exe\" --hidden "},
        {"\"\" --hidden", u"\"\" --hidden "},  // the executable's path was unknown
        {"\"C:\\Users\\Zo\xC3\xAB\\\xF0\x9D\x84\x9E\\t.exe\" --hidden",
         u"\"C:\\Users\\Zo\u00EB\\\U0001D11E\\t.exe\" --hidden "},  // a surrogate pair counts twice
    };
    for (const Case& c : cases) {
        const RegistryValue value = run_value(c.command);
        EXPECT_EQ(value.type, 1u) << c.command;
        EXPECT_EQ(value.data.size(), (c.expected.size() + 1) * 2) << c.command;
        EXPECT_EQ(value, sz(c.expected)) << c.command;
    }
}

TEST(AutoStartLayout, EnableWritesBothValuesExactly) {
    Fixture f;
    EXPECT_EQ(code(f.autostart->enable()), hresult_ok);
    ASSERT_NE(f.run(HKLM), nullptr);
    EXPECT_EQ(*f.run(HKLM), sz(u"\"C:\\Program Files\\Tenebryx\\tenebryx.exe\" --hidden "));
    ASSERT_NE(f.approved(HKLM), nullptr);
    EXPECT_EQ(*f.approved(HKLM),
              (RegistryValue{3, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(f.run(HKCU), nullptr);  // machine-wide when allowed
    EXPECT_EQ(f.registry->log, (Log{"create+write HKLM Run", "write HKLM StartupApproved"}));
}

TEST(AutoStartEnable, FallsBackToTheUserWhenTheMachineIsRefused) {
    Fixture f;
    f.registry->refuse_machine_changes = true;
    EXPECT_EQ(code(f.autostart->enable()), hresult_ok);
    EXPECT_EQ(f.run(HKLM), nullptr);
    ASSERT_NE(f.run(HKCU), nullptr);
    EXPECT_EQ(*f.run(HKCU), run_value(app_path_command));
    ASSERT_NE(f.approved(HKCU), nullptr);
    EXPECT_EQ(*f.approved(HKCU), startup_approved_value());
    EXPECT_EQ(f.registry->log, (Log{"create+write HKLM Run", "create+write HKCU Run",
                                    "write HKCU StartupApproved"}));
}

TEST(AutoStartEnable, OtherMachineFailuresEndTheOperation) {
    Fixture f;
    f.registry->failures.push_back({MemoryRegistry::Op::Write, HKLM, run_key, 0x80070057});
    EXPECT_EQ(code(f.autostart->enable()), 0x80070057u);
    // Neither the StartupApproved value nor the user's hive is touched.
    EXPECT_EQ(f.registry->log, (Log{"create+write HKLM Run"}));
    EXPECT_EQ(f.run(HKCU), nullptr);
}

TEST(AutoStartEnable, MissingStartupApprovedKeyIsNeverCreated) {
    MemoryRegistry* registry = nullptr;
    auto owned = std::make_unique<MemoryRegistry>();
    registry = owned.get();  // no keys at all: Run is created, StartupApproved is not
    const AutoStart autostart(std::move(owned), "Tenebryx", app_path_command);
    EXPECT_EQ(code(autostart.enable()), hresult_ok);
    EXPECT_NE(registry->get(HKLM, run_key, "Tenebryx"), nullptr);
    EXPECT_FALSE(registry->has_key(HKLM, startup_approved_key));
    EXPECT_FALSE(registry->has_key(HKCU, run_key));
}

TEST(AutoStartEnable, StartupApprovedFailureIsReturned) {
    Fixture f;
    f.registry->failures.push_back(
        {MemoryRegistry::Op::Write, HKLM, startup_approved_key, 0x8007001F});
    EXPECT_EQ(code(f.autostart->enable()), 0x8007001Fu);
    EXPECT_NE(f.run(HKLM), nullptr);  // the Run value was written first
}

TEST(AutoStartIsEnabled, Cases) {
    struct Case {
        const char* name;
        std::function<void(MemoryRegistry&)> setup;
        bool value;
        HResult error;
    };
    const RegistryValue ours = run_value(app_path_command);
    const Case cases[] = {
        {"nothing registered", [](MemoryRegistry&) {}, false, hresult_ok},
        {"machine-wide", [&](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", ours); }, true,
         hresult_ok},
        {"for the user", [&](MemoryRegistry& r) { r.put(HKCU, run_key, "Tenebryx", ours); }, true,
         hresult_ok},
        {"another path counts",
         [](MemoryRegistry& r) { r.put(HKCU, run_key, "Tenebryx", sz(u"\"D:\\old\\t.exe\"")); },
         true, hresult_ok},
        {"expandable string",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", {reg_type::expand_sz, sz(u"%ProgramFiles%\\t.exe").data});
         },
         true, hresult_ok},
        {"a number is not a command",
         [](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", {reg_type::dword, {1, 0, 0, 0}}); },
         false, hresult_invalid_data},
        {"unpaired surrogate",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", {reg_type::sz, {'a', 0, 0x00, 0xD8, 'b', 0, 0, 0}});
         },
         false, hresult_bad_utf16},
        {"surrogate cut by the end",
         [](MemoryRegistry& r) { r.put(HKCU, run_key, "Tenebryx", {reg_type::sz, {'a', 0, 0x3D, 0xD8, 0, 0}}); },
         false, hresult_bad_utf16},
        {"odd length and no NUL",
         [](MemoryRegistry& r) { r.put(HKCU, run_key, "Tenebryx", {reg_type::sz, {'a', 0, 'b'}}); },
         true, hresult_ok},
        {"disabled in Task Manager for the machine",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", ours);
             r.put(HKLM, startup_approved_key, "Tenebryx", disabled_by_task_manager());
         },
         false, hresult_ok},
        {"disabled in Task Manager for the user, run value machine-wide",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", disabled_by_task_manager());
         },
         false, hresult_ok},
        {"enabled in Task Manager",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", startup_approved_value());
         },
         true, hresult_ok},
        {"approval shorter than eight bytes, of any type",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", {reg_type::dword, {3, 0, 0, 0}});
         },
         true, hresult_ok},
        {"only the last eight bytes count",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx",
                   {reg_type::binary, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}});
         },
         true, hresult_ok},
        {"machine run value unreadable: the user's is not consulted",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.failures.push_back({MemoryRegistry::Op::Read, HKLM, run_key, hresult_access_denied});
         },
         false, hresult_access_denied},
        {"approval unreadable",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", ours);
             r.failures.push_back(
                 {MemoryRegistry::Op::Read, HKCU, startup_approved_key, 0x8007001F});
         },
         false, 0x8007001F},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.setup(*f.registry);
        const auto result = f.autostart->is_enabled();
        EXPECT_EQ(code(result), c.error) << c.name;
        if (c.error == hresult_ok) {
            EXPECT_EQ(result.value(), c.value) << c.name;
        }
    }
}

TEST(AutoStartDisable, RemovesTheRunValueInBothHivesAndKeepsTheApproval) {
    Fixture f;
    for (Hive hive : {HKLM, HKCU}) {
        f.registry->put(hive, run_key, "Tenebryx", run_value(app_path_command));
        f.registry->put(hive, startup_approved_key, "Tenebryx", disabled_by_task_manager());
    }
    EXPECT_EQ(code(f.autostart->disable()), hresult_ok);
    EXPECT_EQ(f.run(HKLM), nullptr);
    EXPECT_EQ(f.run(HKCU), nullptr);
    EXPECT_EQ(*f.approved(HKLM), disabled_by_task_manager());
    EXPECT_EQ(*f.approved(HKCU), disabled_by_task_manager());
    EXPECT_FALSE(f.autostart->is_enabled().value());
}

TEST(AutoStartDisable, HiveOrderAndErrors) {
    struct Case {
        const char* name;
        bool registered;
        std::function<void(MemoryRegistry&)> setup;
        HResult result;
        bool machine_value_left;
        bool user_value_left;
    };
    const Case cases[] = {
        {"nothing to remove", false, [](MemoryRegistry&) {}, hresult_ok, false, false},
        {"machine refused: the user's still goes", true,
         [](MemoryRegistry& r) { r.refuse_machine_changes = true; }, hresult_ok, true, false},
        {"other machine failure: the user's is not touched", true,
         [](MemoryRegistry& r) {
             r.failures.push_back({MemoryRegistry::Op::Delete, HKLM, run_key, 0x80070057});
         },
         0x80070057, true, true},
        {"user failure is returned", true,
         [](MemoryRegistry& r) {
             r.failures.push_back({MemoryRegistry::Op::Delete, HKCU, run_key, 0x80070057});
         },
         0x80070057, false, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.registered) {
            for (Hive hive : {HKLM, HKCU}) {
                f.registry->put(hive, run_key, "Tenebryx", run_value(app_path_command));
            }
        }
        c.setup(*f.registry);
        EXPECT_EQ(code(f.autostart->disable()), c.result) << c.name;
        EXPECT_EQ(f.run(HKLM) != nullptr, c.machine_value_left) << c.name;
        EXPECT_EQ(f.run(HKCU) != nullptr, c.user_value_left) << c.name;
    }
}

TEST(AutoStartDisable, MissingKeysCountAsDone) {
    const AutoStart autostart(std::make_unique<MemoryRegistry>(), "Tenebryx", app_path_command);
    EXPECT_EQ(code(autostart.disable()), hresult_ok);
}

TEST(AutoStartSync, TaskManagerDisabledEntryIsRewrittenForAUserWithoutRights) {
    Fixture f;
    f.registry->refuse_machine_changes = true;
    f.registry->put(HKCU, run_key, "Tenebryx", sz(u"\"D:\\old\\tenebryx.exe\" --hidden "));
    f.registry->put(HKCU, startup_approved_key, "Tenebryx", disabled_by_task_manager());
    f.autostart->sync_at_startup(true);
    EXPECT_EQ(*f.run(HKCU), run_value(app_path_command));
    EXPECT_EQ(*f.approved(HKCU), startup_approved_value());
    EXPECT_TRUE(f.autostart->is_enabled().value());
}

TEST(AutoStartSync, AnotherPathCountsAsEnabledAndIsLeftAlone) {
    Fixture f;
    const RegistryValue other = sz(u"\"D:\\old\\tenebryx.exe\" --hidden ");
    f.registry->put(HKLM, run_key, "Tenebryx", other);
    f.autostart->sync_at_startup(true);
    EXPECT_EQ(*f.run(HKLM), other);
    for (const auto& entry : f.registry->log) EXPECT_EQ(entry.rfind("read", 0), 0u) << entry;
}

TEST(AutoStartSync, NumberInTheRunKeyCountsAsNotEnabledAndIsReplaced) {
    Fixture f;
    f.registry->put(HKLM, run_key, "Tenebryx", {reg_type::dword, {1, 0, 0, 0}});
    f.autostart->sync_at_startup(true);
    EXPECT_EQ(*f.run(HKLM), run_value(app_path_command));
}

TEST(AutoStartSync, OffInTheFileRemovesAnExistingRegistration) {
    Fixture f;
    f.registry->put(HKCU, run_key, "Tenebryx", run_value(app_path_command));
    f.registry->put(HKCU, startup_approved_key, "Tenebryx", startup_approved_value());
    f.autostart->sync_at_startup(false);
    EXPECT_EQ(f.run(HKCU), nullptr);
    EXPECT_NE(f.approved(HKCU), nullptr);
}

TEST(AutoStartSync, MatchingStateWritesNothing) {
    for (bool on : {false, true}) {
        Fixture f;
        if (on) f.registry->put(HKLM, run_key, "Tenebryx", run_value(app_path_command));
        f.autostart->sync_at_startup(on);
        for (const auto& entry : f.registry->log) EXPECT_EQ(entry.rfind("read", 0), 0u) << entry;
    }
}

TEST(AutoStartRegistrationTest, EngineSwitchesWithoutAskingFirst) {
    auto owned = std::make_unique<MemoryRegistry>();
    MemoryRegistry* registry = owned.get();
    AutoStartRegistration registration(AutoStart(std::move(owned), "Tenebryx", app_path_command));
    registration.enable();
    EXPECT_EQ(registry->log, (Log{"create+write HKLM Run", "write HKLM StartupApproved"}));
    registry->log.clear();
    registration.disable();
    EXPECT_EQ(registry->log, (Log{"delete HKLM Run", "delete HKCU Run"}));
    EXPECT_EQ(registry->get(HKLM, run_key, "Tenebryx"), nullptr);
}
