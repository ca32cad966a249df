#pragma once

#include <functional>
#include <string>

// Shows a message box with the message and its caption (UTF-8) and returns
// when the user has closed it. Each front end draws it with its toolkit;
// tests write it down. (Not called MessageBox: windows.h takes that name.)
using ShowMessage = std::function<void(const std::string& message, const std::string& caption)>;
