#pragma once

#include <filesystem>
#include <string>

#include "HostSettings.h"

class IniDocument;

// "settings.ini": the INI form of HostSettings, sections "audio" and "midi".
namespace settings_file {

inline constexpr const char* kFileName = "settings.ini";
// Text values longer than this are cut on reading.
inline constexpr std::size_t kMaxTextLength = 99;

// The folder "Corvane" in the user's data folder: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share. Arguments may be null.
std::filesystem::path folderFor(const char* xdgDataHome, const char* home);
// The same, from the process environment (falling back to the password entry
// when HOME is unset).
std::filesystem::path defaultFolder();

// Every key of the file; a missing key or one whose value cannot be used
// takes that key's missing-key default.
HostSettings read(const IniDocument& ini);
// Every key, in the fixed order.
std::string format(const HostSettings& settings);

} // namespace settings_file

// The settings file in its folder. Failures are reported on stderr and
// returned; the program goes on with the settings it has in memory.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path filePath() const { return folder_ / settings_file::kFileName; }

    // Creates the folder when it is missing (reading nothing), otherwise reads
    // the file if it exists, and in every case writes all keys back. On failure
    // the reason goes to *reason when given.
    bool load(HostSettings& settings, std::string* reason = nullptr) const;
    bool save(const HostSettings& settings, std::string* reason = nullptr) const;

private:
    std::filesystem::path folder_;
};
