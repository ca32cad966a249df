#pragma once

#include <filesystem>

namespace vst3 {

// The folder the plug-in's module lies in (the bundle's
// Contents/x86_64-linux or Contents/x86_64-win); empty when unknown.
std::filesystem::path moduleFolder();

} // namespace vst3
