#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "app/startup.h"
#include "desktop/autostart.h"

namespace {

// A value name of this test's own, so the program's real entry is never touched.
std::string test_name() {
    return "TenebryxTest" + std::to_string(GetCurrentProcessId());
}

const std::string command = make_launch_command("C:\\Program Files\\Tenebryx Test\\tenebryx.exe");

struct RawValue {
    LSTATUS status = ERROR_SUCCESS;
    DWORD type = 0;
    std::vector<BYTE> data;
};

RawValue query(HKEY hive, const char* key, const std::string& name) {
    RawValue value;
    const std::wstring wide_key(key, key + std::strlen(key));
    const std::wstring wide_name(name.begin(), name.end());
    DWORD size = 0;
    value.status = RegGetValueW(hive, wide_key.c_str(), wide_name.c_str(),
                                RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size);
    if (value.status != ERROR_SUCCESS) return value;
    value.data.resize(size);
    value.status = RegGetValueW(hive, wide_key.c_str(), wide_name.c_str(),
                                RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.data.data(), &size);
    value.data.resize(size);
    return value;
}

void set_raw(HKEY hive, const char* key, const std::string& name, DWORD type,
             std::vector<BYTE> data) {
    const std::wstring wide_key(key, key + std::strlen(key));
    const std::wstring wide_name(name.begin(), name.end());
    ASSERT_EQ(RegSetKeyValueW(hive, wide_key.c_str(), wide_name.c_str(), type, data.data(),
                              static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}

// The StartupApproved key exists on Windows but not in a fresh Wine prefix: made for the test
// and removed again when the test made it.
class AutoStartRegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            HKEY key = nullptr;
            DWORD disposition = 0;
            ASSERT_EQ(RegCreateKeyExW(hive, wide(startup_approved_key).c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, &disposition),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            if (disposition == REG_CREATED_NEW_KEY) made_.push_back(hive);
        }
    }
    void TearDown() override {
        for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegDeleteKeyValueW(hive, wide(run_key).c_str(), wide(name_).c_str());
            RegDeleteKeyValueW(hive, wide(startup_approved_key).c_str(), wide(name_).c_str());
        }
        for (HKEY hive : made_) RegDeleteKeyW(hive, wide(startup_approved_key).c_str());
    }
    static std::wstring wide(const std::string& text) { return {text.begin(), text.end()}; }

    std::string name_ = test_name();
    AutoStart autostart_{make_system_registry(), name_, command};
    std::vector<HKEY> made_;
};

}  // namespace

TEST(LaunchCommand, QuotesAPathWithSpaces) {
    EXPECT_EQ(command, "\"C:\\Program Files\\Tenebryx Test\\tenebryx.exe\" --hidden");
}

TEST_F(AutoStartRegistryTest, EnableWritesTheValuesTypesAndBytes) {
    ASSERT_TRUE(autostart_.enable().ok());
    const RawValue run = query(HKEY_LOCAL_MACHINE, run_key, name_);
    ASSERT_EQ(run.status, ERROR_SUCCESS);
    EXPECT_EQ(run.type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = wide(command) + L" ";
    ASSERT_EQ(run.data.size(), (expected.size() + 1) * 2);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(run.data.data()), expected.size()),
              expected);
    EXPECT_EQ(run.data[run.data.size() - 2], 0);
    EXPECT_EQ(run.data[run.data.size() - 1], 0);

    const RawValue approved = query(HKEY_LOCAL_MACHINE, startup_approved_key, name_);
    ASSERT_EQ(approved.status, ERROR_SUCCESS);
    EXPECT_EQ(approved.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(approved.data, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(autostart_.inspect(Hive::LocalMachine), (HiveEntry{RunEntry::Ours, false}));
}

TEST_F(AutoStartRegistryTest, DisableRemovesTheRunValueInBothHivesAndKeepsTheApproval) {
    ASSERT_TRUE(autostart_.enable().ok());
    set_raw(HKEY_CURRENT_USER, run_key, name_, REG_SZ, {'x', 0, 0, 0});
    set_raw(HKEY_CURRENT_USER, startup_approved_key, name_, REG_BINARY,
            {3, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(autostart_.disable().ok());
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, run_key, name_).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(HKEY_CURRENT_USER, run_key, name_).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, startup_approved_key, name_).status, ERROR_SUCCESS);
    EXPECT_EQ(query(HKEY_CURRENT_USER, startup_approved_key, name_).status, ERROR_SUCCESS);
    EXPECT_EQ(autostart_.inspect(Hive::CurrentUser).run, RunEntry::Absent);
    EXPECT_TRUE(autostart_.disable().ok());  // nothing left to remove
}

TEST_F(AutoStartRegistryTest, SystemErrorsArriveAsHresults) {
    const auto registry = make_system_registry();
    EXPECT_TRUE(registry->read_value(Hive::CurrentUser, "Software\\No Such Key Tenebryx", "x")
                    .failed_with(hresult_not_found));
    EXPECT_TRUE(
        registry->read_value(Hive::CurrentUser, run_key, name_).failed_with(hresult_not_found));
    EXPECT_TRUE(registry
                    ->write_value(Hive::CurrentUser, "Software\\No Such Key Tenebryx", name_,
                                  startup_approved_value(), false)
                    .failed_with(hresult_not_found));
    set_raw(HKEY_LOCAL_MACHINE, run_key, name_, REG_DWORD, {1, 0, 0, 0});
    const auto read = registry->read_value(Hive::LocalMachine, run_key, name_);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), (RegistryValue{reg_type::dword, {1, 0, 0, 0}}));
    EXPECT_EQ(autostart_.inspect(Hive::LocalMachine).run, RunEntry::Invalid);
}
