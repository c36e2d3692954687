#include <gtest/gtest.h>

#include <optional>
#include <set>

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
    // The executables that exist on the disk (paths as written).
    std::set<std::string> files{"D:\\other copy\\tenebryx.exe"};

    explicit Fixture(std::string command = app_path_command) {
        auto owned = std::make_unique<MemoryRegistry>();
        registry = owned.get();
        for (Hive hive : {HKLM, HKCU}) {
            registry->add_key(hive, run_key);
            registry->add_key(hive, startup_approved_key);
        }
        autostart = std::make_unique<AutoStart>(
            std::move(owned), "Tenebryx", std::move(command),
            [this](const std::string& path) { return files.count(path) != 0; });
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
    EXPECT_EQ(*f.approved(HKLM), (RegistryValue{3, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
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

TEST(AutoStartInspect, WhatEachHiveSays) {
    struct Case {
        const char* name;
        std::function<void(MemoryRegistry&)> setup;
        HiveEntry machine;
        HiveEntry user;
    };
    const RegistryValue ours = run_value(app_path_command);
    using R = RunEntry;
    const Case cases[] = {
        {"nothing registered", [](MemoryRegistry&) {}, {R::Absent}, {R::Absent}},
        {"ours, machine-wide",
         [&](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", ours); },
         {R::Ours},
         {R::Absent}},
        {"ours, in other letter case and without the trailing space",
         [](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx",
                   sz(u"\"c:\\program files\\TENEBRYX\\tenebryx.exe\" --hidden"));
         },
         {R::Absent},
         {R::Ours}},
        {"this executable with another command",
         [](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", sz(u"\"C:\\Program Files\\Tenebryx\\tenebryx.exe\""));
         },
         {R::Absent},
         {R::Stale}},
        {"a copy that is not there any more",
         [](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", sz(u"\"D:\\old\\t.exe\" --hidden "));
         },
         {R::Absent},
         {R::Stale}},
        {"another copy that exists",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", sz(u"\"D:\\other copy\\tenebryx.exe\" --hidden "));
         },
         {R::OtherCopy},
         {R::Absent}},
        {"an expandable command counts as present",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx",
                   {reg_type::expand_sz, sz(u"%ProgramFiles%\\t.exe").data});
         },
         {R::OtherCopy},
         {R::Absent}},
        {"a number is not a command",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", {reg_type::dword, {1, 0, 0, 0}});
         },
         {R::Invalid},
         {R::Absent}},
        {"unpaired surrogate",
         [](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", {reg_type::sz, {'a', 0, 0x00, 0xD8, 'b', 0, 0, 0}});
         },
         {R::Invalid},
         {R::Absent}},
        {"surrogate cut by the end",
         [](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", {reg_type::sz, {'a', 0, 0x3D, 0xD8, 0, 0}});
         },
         {R::Absent},
         {R::Invalid}},
        {"unreadable",
         [](MemoryRegistry& r) {
             r.failures.push_back({MemoryRegistry::Op::Read, HKLM, run_key, hresult_access_denied});
         },
         {R::Unknown},
         {R::Absent}},
        {"disabled in Task Manager, each hive for its own entry",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", ours);
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", disabled_by_task_manager());
         },
         {R::Ours, false},
         {R::Ours, true}},
        {"enabled in Task Manager",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", startup_approved_value());
         },
         {R::Absent},
         {R::Ours, false}},
        {"an approval that is not binary says nothing",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", {reg_type::dword, {3, 0, 0, 0}});
         },
         {R::Absent},
         {R::Ours, false}},
        {"approval unreadable: nothing says it is off",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.failures.push_back(
                 {MemoryRegistry::Op::Read, HKCU, startup_approved_key, 0x8007001F});
         },
         {R::Absent},
         {R::Ours, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(*f.registry);
        EXPECT_EQ(f.autostart->inspect(HKLM), c.machine);
        EXPECT_EQ(f.autostart->inspect(HKCU), c.user);
    }
}

TEST(AutoStartInspect, ExecutableOfACommand) {
    EXPECT_EQ(command_executable("\"C:\\A B\\t.exe\" --hidden "), "C:\\A B\\t.exe");
    EXPECT_EQ(command_executable("  C:\\t.exe --hidden"), "C:\\t.exe");
    EXPECT_EQ(command_executable("\"C:\\unclosed"), "C:\\unclosed");
    EXPECT_EQ(command_executable("\"\" --hidden"), "");
    EXPECT_EQ(command_executable(""), "");
}

// The StartupApproved value as the shell reads it: the first byte says on (even) or off (odd);
// the time that follows is a record of when, zero or not, in the 12-byte form and the short one.
TEST(AutoStartInspect, StartupApprovalForms) {
    const Bytes stamp{0x5E, 0x1C, 0x33, 0x7A, 0x12, 0xD9, 0xD8, 0x01};
    const Bytes zeros(8, 0);
    const auto with = [](std::uint8_t first, const Bytes& time, std::size_t padding) {
        Bytes data{first};
        data.insert(data.end(), padding, 0);
        data.insert(data.end(), time.begin(), time.end());
        return data;
    };
    struct Case {
        const char* name;
        RegistryValue value;
        bool disabled;
    };
    const Case cases[] = {
        {"02, no time (enabled by Task Manager)", {reg_type::binary, with(0x02, zeros, 3)}, false},
        {"02 with a time", {reg_type::binary, with(0x02, stamp, 3)}, false},
        {"03 with the time of disabling", {reg_type::binary, with(0x03, stamp, 3)}, true},
        {"03 without a time", {reg_type::binary, with(0x03, zeros, 3)}, true},
        {"06, no time", {reg_type::binary, with(0x06, zeros, 3)}, false},
        {"06 with a time", {reg_type::binary, with(0x06, stamp, 3)}, false},
        {"07 with a time", {reg_type::binary, with(0x07, stamp, 3)}, true},
        {"07 without a time", {reg_type::binary, with(0x07, zeros, 3)}, true},
        {"8 bytes: 03 and zeros", {reg_type::binary, with(0x03, Bytes(7, 0), 0)}, true},
        {"8 bytes: 02 and a part of a time",
         {reg_type::binary, {0x02, 0, 0, 0, 0x5E, 0x1C, 0x33, 0x7A}},
         false},
        {"one byte 03", {reg_type::binary, {0x03}}, true},
        {"empty", {reg_type::binary, {}}, false},
        {"a number 3 (not binary)", {reg_type::dword, {3, 0, 0, 0}}, false},
        {"text (not binary)", {reg_type::sz, {'3', 0, 0, 0}}, false},
        {"binary of another type's name: 03 as REG_EXPAND_SZ",
         {reg_type::expand_sz, with(0x03, stamp, 3)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startup_approval_disables(c.value), c.disabled);
        // And as inspect reads it from the user's hive.
        Fixture f;
        f.registry->put(HKCU, run_key, "Tenebryx", run_value(app_path_command));
        f.registry->put(HKCU, startup_approved_key, "Tenebryx", c.value);
        EXPECT_EQ(f.autostart->inspect(HKCU), (HiveEntry{RunEntry::Ours, c.disabled}));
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
        {"other machine failure: returned, and the user's still goes", true,
         [](MemoryRegistry& r) {
             r.failures.push_back({MemoryRegistry::Op::Delete, HKLM, run_key, 0x80070057});
         },
         0x80070057, true, false},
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

// Start-up: what the registry holds decides, whatever the settings file last said.
TEST(AutoStartReconcile, Cases) {
    const RegistryValue ours = run_value(app_path_command);
    const RegistryValue moved = sz(u"\"D:\\old place\\tenebryx.exe\" --hidden ");
    const RegistryValue other = sz(u"\"D:\\other copy\\tenebryx.exe\" --hidden ");
    const RegistryValue number{reg_type::dword, {1, 0, 0, 0}};
    const RegistryValue enabled = startup_approved_value();
    const RegistryValue disabled = disabled_by_task_manager();
    // Task Manager's other form of "disabled": 03 and no time.
    const RegistryValue disabled_without_time{reg_type::binary,
                                              {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    using V = std::optional<RegistryValue>;
    struct Case {
        const char* name;
        std::function<void(MemoryRegistry&)> setup;
        bool shows;
        // What is there afterwards.
        V machine_run, user_run, machine_approval, user_approval;
        bool writes;  // anything but reads happened
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"nothing registered: stays off, nothing written", [](MemoryRegistry&) {}, false, none,
         none, none, none, false},
        {"registered for the user: on, nothing written",
         [&](MemoryRegistry& r) { r.put(HKCU, run_key, "Tenebryx", ours); }, true, none, ours, none,
         none, false},
        {"registered machine-wide: on",
         [&](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", ours); }, true, ours, none, none,
         none, false},
        {"switched off in Task Manager: shows off, and the entry is kept as it is",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", disabled);
         },
         false, none, ours, none, disabled, false},
        {"switched off in Task Manager, 03 and no time: shows off, kept",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", ours);
             r.put(HKLM, startup_approved_key, "Tenebryx", disabled_without_time);
         },
         false, ours, none, disabled_without_time, none, false},
        {"enabled in Task Manager: on",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.put(HKCU, startup_approved_key, "Tenebryx", enabled);
         },
         true, none, ours, none, enabled, false},
        {"a moved copy's entry: made to start this one where it is",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", moved);
             r.put(HKCU, startup_approved_key, "Tenebryx", enabled);
         },
         true, none, ours, none, enabled, true},
        {"a moved copy's entry switched off in Task Manager: left as it is",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", moved);
             r.put(HKCU, startup_approved_key, "Tenebryx", disabled);
         },
         false, none, moved, none, disabled, false},
        {"a moved copy's machine-wide entry, without rights: for the user",
         [&](MemoryRegistry& r) {
             r.refuse_machine_changes = true;
             r.put(HKLM, run_key, "Tenebryx", moved);
         },
         true, moved, ours, none, none, true},
        {"another copy's entry: that copy's business",
         [&](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", other); }, false, other, none,
         none, none, false},
        {"a number in the machine's key does not hide the user's entry",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", number);
             r.put(HKCU, run_key, "Tenebryx", ours);
         },
         true, number, ours, none, none, false},
        {"a number in the machine's key, a moved entry for the user: rewritten",
         [&](MemoryRegistry& r) {
             r.put(HKLM, run_key, "Tenebryx", number);
             r.put(HKCU, run_key, "Tenebryx", moved);
         },
         true, number, ours, none, none, true},
        {"only a number: not a registration, left alone",
         [&](MemoryRegistry& r) { r.put(HKLM, run_key, "Tenebryx", number); }, false, number, none,
         none, none, false},
        {"the machine's entry unreadable: the user's still counts",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", ours);
             r.failures.push_back({MemoryRegistry::Op::Read, HKLM, run_key, hresult_access_denied});
         },
         true, none, ours, none, none, false},
        {"a moved entry that cannot be rewritten: shows off",
         [&](MemoryRegistry& r) {
             r.put(HKCU, run_key, "Tenebryx", moved);
             r.failures.push_back(
                 {MemoryRegistry::Op::Write, HKCU, run_key, hresult_access_denied});
         },
         false, none, moved, none, none, true},
    };
    const auto value = [](const RegistryValue* v) { return v ? V(*v) : V(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(*f.registry);
        EXPECT_EQ(f.autostart->reconcile_at_startup(), c.shows);
        EXPECT_EQ(value(f.run(HKLM)), c.machine_run);
        EXPECT_EQ(value(f.run(HKCU)), c.user_run);
        EXPECT_EQ(value(f.approved(HKLM)), c.machine_approval);
        EXPECT_EQ(value(f.approved(HKCU)), c.user_approval);
        const bool wrote =
            std::any_of(f.registry->log.begin(), f.registry->log.end(),
                        [](const std::string& e) { return e.rfind("read", 0) != 0; });
        EXPECT_EQ(wrote, c.writes);
        // Nothing at start-up ever removes a value.
        EXPECT_TRUE(std::none_of(f.registry->log.begin(), f.registry->log.end(),
                                 [](const std::string& e) { return e.rfind("delete", 0) == 0; }));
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
