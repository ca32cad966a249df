/*
 * Runs the Win32 main window: it hosts the editor, turns menu commands and keys into calls on the
 * actions, and polls those actions from a timer. run() offers each message to the accelerators,
 * then to key(), then to windowProc, which passes it to handle() while the window is live. Both
 * closing routes end in close(): quitAsked() asks first and posts WM_CLOSE, and a WM_CLOSE from
 * outside goes there directly or, during a dialog, through closePending_ and the timer. Sizes flow
 * from the editor to the frame by fitToEditor(). A null hwnd_ marks a closed window.
 */
#include "MainWindow.h"

#include <iostream>

#include "CorvaneLayout.h"
#include "EditorView.h"
#include "ExampleSongs.h"
#include "IPlugAPP.h"
#include "MenuCommands.h"
#include "MenuIds.h"
#include "win32/WindowsText.h"

namespace {

constexpr const wchar_t* kClassName = L"CorvaneMainWindow";
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriodMs = 100;
// Item ids of the example songs: above the menus' command ids.
constexpr int kFirstExampleId = 41000;
// No sizing border and no maximise box: the frame takes its size from fitToEditor() or a DPI
// change. fitToEditor() must compute with the same style, or the client area would miss the
// editor's size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Looked up at run time so that the program still loads where user32 lacks the function; the
// result is then null and callers must test it.
template <class Fn> Fn user32Function(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Without GetDpiForWindow, or when it returns 0 for an invalid handle, the default of 96 stands,
// which applyDpi() turns into a scale of 1.
UINT windowDpi(HWND hwnd) {
    static const auto getDpi = user32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = getDpi != nullptr ? getDpi(hwnd) : 0;
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

std::wstring menuText(const std::string& text) {
    return windows_text::wide(text);
}

// The key's character as window_keys takes it: letters in upper case.
int keyCharacter(WPARAM virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    switch (virtualKey) {
    case VK_OEM_COMMA:
        return ',';
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        return '-';
    case VK_OEM_PLUS: // the = key
    case VK_ADD:
        return '=';
    default:
        return 0;
    }
}

// A comma needs its own code: cast directly, ',' is 0x2C, the code of Print Screen. Letters and
// digits cast as they are, provided letters come in upper case.
WORD acceleratorKey(char key) {
    return key == ',' ? static_cast<WORD>(VK_OEM_COMMA) : static_cast<WORD>(key);
}

} // namespace

void MainWindow::becomeDpiAware() {
    static const auto setContext =
        user32Function<BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT)>("SetProcessDpiAwarenessContext");
    if (setContext != nullptr && setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    SetProcessDPIAware(); // older systems: one DPI for the whole desktop
}

MainWindow::MainWindow(IPlugAPP& plugin, Actions actions)
    : plugin_(plugin), actions_(std::move(actions)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MainWindow::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);

    // Passing `this` lets windowProc store it at WM_NCCREATE. The 640 by 480 is a placeholder:
    // without WS_VISIBLE the window stays hidden until fitToEditor() has sized it.
    hwnd_ = CreateWindowExW(0, kClassName, L"Corvane", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                            480, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // The menu comes before any fitting, because fitToEditor() measures the client area that the
    // menu bar leaves.
    buildMenu();
    editor_ = std::make_unique<EditorView>(hwnd_, plugin_, corvaneResources());
    if (!editor_->loadError().empty())
        std::cerr << "corvane: the editor cannot open: " << editor_->loadError() << '\n';
    if (IGraphics* g = editor_->graphics()) {
        if (actions_.gesture) g->setGestureListener(actions_.gesture);
        applyDpi(windowDpi(hwnd_));
        editor_->setResizeHandler(
            [this](int width, int height) { fitToEditor(width, height, false); });
    }
    const SIZE size = editor_->scaledSize();
    fitToEditor(size.cx, size.cy, true);
    // Timer messages are also dispatched by the loops of modal message boxes, so polling goes on
    // while one is open.
    SetTimer(hwnd_, kPollTimer, kPollPeriodMs, nullptr);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
}

// After close() both editor_ and hwnd_ are empty and just the accelerator table is left to free.
// Without a close(), the editor still goes before the window it was built on; the menu bar goes
// with the window.
MainWindow::~MainWindow() {
    editor_.reset();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    if (keys_ != nullptr) DestroyAcceleratorTable(keys_);
}

void MainWindow::buildMenu() {
    using menu_commands::ItemKind;
    HMENU bar = CreateMenu();
    for (const menu_commands::Menu& table : menu_commands::menus()) {
        HMENU menu = CreatePopupMenu();
        for (const menu_commands::Item& item : table.items) {
            switch (item.kind) {
            case ItemKind::Command:
                AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id),
                            menuText(menu_commands::itemText(item.label, item.id)).c_str());
                if (item.id == menu_ids::kUndo) editMenu_ = menu;
                break;
            case ItemKind::Separator:
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                break;
            case ItemKind::Examples: {
                // Must come before the AppendMenuW below: it fills examples_, whose emptiness
                // decides whether the submenu is greyed.
                HMENU examples = examplesMenu();
                AppendMenuW(menu, MF_POPUP | (examples_.empty() ? MF_GRAYED : 0),
                            reinterpret_cast<UINT_PTR>(examples), menuText(item.label).c_str());
                break;
            }
            }
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), menuText(table.title).c_str());
    }
    SetMenu(hwnd_, bar);

    std::vector<ACCEL> keys;
    for (const menu_commands::Key& key : menu_commands::keys())
        keys.push_back({static_cast<BYTE>(FCONTROL | FVIRTKEY | (key.shortcut.shift ? FSHIFT : 0)),
                        acceleratorKey(key.shortcut.key), static_cast<WORD>(key.id)});
    keys_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

HMENU MainWindow::examplesMenu() {
    // The factory songs, each opened as an untitled copy.
    HMENU menu = CreatePopupMenu();
    for (const example_songs::Song& song : example_songs::find(corvaneResources().folders())) {
        // The id encodes the song's index: the third song gets 41000 + 2 = 41002, and command()
        // takes 41002 - 41000 = 2 back into examples_. The size is read before push_back, so ids
        // and entries stay in step.
        AppendMenuW(menu, MF_STRING,
                    static_cast<UINT_PTR>(kFirstExampleId + static_cast<int>(examples_.size())),
                    menuText(song.title).c_str());
        examples_.push_back(song.file);
    }
    return menu;
}

// True means the key is used up: run() then does not dispatch it, and the focused window does not
// see it.
bool MainWindow::key(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN;
    if ((!down && message.message != WM_KEYUP) || hwnd_ == nullptr) return false;
    if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;
    // Keys with Ctrl or Alt are the menus' (Alt comes as WM_SYSKEYDOWN).
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    using window_keys::Special;
    const Special special = message.wParam == VK_RETURN  ? Special::Enter
                            : message.wParam == VK_SPACE ? Special::Space
                                                         : Special::None;
    // Bit 30 of a key-down: the key was down already (the system repeats it).
    const bool repeat = down && (message.lParam & (1L << 30)) != 0;
    return window_keys::handle(actions_, special, keyCharacter(message.wParam), down, repeat,
                               GetKeyState(VK_SHIFT) < 0, [this] { refreshEditor(); });
}

void MainWindow::applyDpi(UINT dpi) {
    IGraphics* g = editor_ ? editor_->graphics() : nullptr;
    if (g == nullptr) return;
    // The editor's size limits are in device-independent pixels: the corner
    // resizer may scale it between them times the monitor's scale.
    const double scale = dpi / double(USER_DEFAULT_SCREEN_DPI);
    // Limits need all four values above 0, else they are left as they were. At 144 DPI the scale
    // is 144 / 96 = 1.5, so a minimum width of 800 becomes 1200 pixels. They go in ahead of the
    // scale so that they already fit the new size.
    const PluginConfig& config = plugin_.config();
    if (config.editorMinWidth > 0 && config.editorMaxWidth > 0 && config.editorMinHeight > 0 &&
        config.editorMaxHeight > 0)
        g->setSizeLimits(static_cast<int>(config.editorMinWidth * scale),
                         static_cast<int>(config.editorMaxWidth * scale),
                         static_cast<int>(config.editorMinHeight * scale),
                         static_cast<int>(config.editorMaxHeight * scale));
    g->setScale(scale);
}

void MainWindow::updateEditMenu() {
    if (!actions_.editState) return;
    const StandaloneCore::EditMenuState state = actions_.editState();
    const auto item = [this](int id, const std::string& name, bool enabled) {
        // The names come from the core's edit state, so an & in one is escaped lest the menu take
        // it as a mnemonic mark.
        const std::wstring text =
            menuText(menu_commands::itemText(menu_commands::escapeMnemonics(name), id));
        ModifyMenuW(editMenu_, static_cast<UINT>(id), MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(id), text.c_str());
        // After ModifyMenuW, not before: its flags carry no greyed state and would enable the item
        // again.
        EnableMenuItem(editMenu_, static_cast<UINT>(id),
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    item(menu_ids::kUndo, state.undo, state.canUndo);
    item(menu_ids::kRedo, state.redo, state.canRedo);
}

// Width and height are client pixels; the outer size adds caption, border and one line of menu
// bar. Without AdjustWindowRectExForDpi the metrics are not fitted to this window's monitor.
void MainWindow::fitToEditor(int width, int height, bool centre) {
    RECT frame{0, 0, width, height};
    static const auto adjustForDpi =
        user32Function<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjustForDpi != nullptr)
        adjustForDpi(&frame, kStyle, TRUE, 0, windowDpi(hwnd_));
    else
        AdjustWindowRectEx(&frame, kStyle, TRUE, 0);
    const int outerWidth = frame.right - frame.left;
    int outerHeight = frame.bottom - frame.top;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    int x = 0;
    int y = 0;
    if (centre) {
        // Centred on the primary screen.
        x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    } else {
        flags |= SWP_NOMOVE;
    }
    SetWindowPos(hwnd_, nullptr, x, y, outerWidth, outerHeight, flags);
    // A menu bar that wraps onto a second line takes client height: grow by it.
    RECT client;
    GetClientRect(hwnd_, &client);
    // For example, with 600 wanted and 580 left after the menu wrapped, the frame grows by 20.
    if (client.bottom < height) {
        outerHeight += height - client.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, outerWidth, outerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

int MainWindow::run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (hwnd_ != nullptr && TranslateAcceleratorW(hwnd_, keys_, &message)) continue;
        if (key(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void MainWindow::bringToFront() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    FLASHWINFO flash{sizeof(FLASHWINFO), hwnd_, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    if (GetForegroundWindow() != hwnd_) FlashWindowEx(&flash);
}

void MainWindow::refreshEditor() {
    if (editor_ && editor_->graphics() != nullptr)
        editor_->graphics()->syncControlsFromParameters();
}

void MainWindow::endEditorGesture() {
    if (editor_ && editor_->graphics() != nullptr) editor_->graphics()->endGesture();
}

void MainWindow::command(int id) {
    switch (id) {
    case menu_ids::kPreferences:
        if (actions_.preferences) actions_.preferences();
        return;
    case menu_ids::kQuit:
        quitAsked();
        return;
    case menu_ids::kAbout: {
        MessageBoxW(hwnd_, windows_text::wide(StandaloneCore::aboutText()).c_str(), L"Corvane",
                    MB_OK);
        return;
    }
    case menu_ids::kReadManual:
        if (actions_.readManual) actions_.readManual();
        return;
    case menu_ids::kUndo:
    case menu_ids::kRedo:
        if (actions_.edit) actions_.edit(id);
        return;
    case menu_ids::kNew:
    case menu_ids::kOpen:
    case menu_ids::kSave:
    case menu_ids::kSaveAs:
    case menu_ids::kExportPattern:
    case menu_ids::kExportChain:
        if (actions_.document) actions_.document(id);
        return;
    default:
        if (id >= kFirstExampleId && id - kFirstExampleId < static_cast<int>(examples_.size()) &&
            actions_.openExample)
            actions_.openExample(examples_[static_cast<std::size_t>(id - kFirstExampleId)]);
        return;
    }
}

void MainWindow::quitAsked() {
    // The user's close (the close box, File > Quit, Ctrl+Q) asks about
    // unsaved changes first. A close request from outside (WM_CLOSE alone:
    // the console's Ctrl+C, taskkill) does not, as a signal does not on
    // Linux: the session keeps every change.
    if (actions_.mayClose && !actions_.mayClose()) return;
    // Posted rather than called, so the window is torn down from the message loop after this
    // handler has returned. WM_CLOSE skips the question, so it is not asked twice.
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::close() {
    // Order matters. Stopping the timer first keeps polls away from a core that is shutting down;
    // hwnd_ is cleared before DestroyWindow so that the last messages go to DefWindowProcW and the
    // destructor does not destroy the window again.
    KillTimer(hwnd_, kPollTimer);
    editor_.reset(); // the editor goes first
    if (actions_.shutdown) actions_.shutdown();
    HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
}

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the CreateWindowExW argument; it then falls through to DefWindowProcW,
    // whose result lets the creation go on.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // The message loop ends with the window.
    if (message == WM_DESTROY) PostQuitMessage(0);
    // Null for messages sent ahead of WM_NCCREATE, such as WM_GETMINMAXINFO. The WM_DESTROY test
    // stands above this so that it still posts the quit when close() has already cleared hwnd_.
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Before CreateWindowEx returns and after close(), the window is left to itself.
    if (self == nullptr || self->hwnd_ != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == editMenu_) updateEditMenu();
        return 0;
    case WM_UNINITMENUPOPUP:
        // Closed, both stay enabled so that their keys always reach the history.
        if (reinterpret_cast<HMENU>(wParam) == editMenu_)
            for (int id : {menu_ids::kUndo, menu_ids::kRedo})
                EnableMenuItem(editMenu_, static_cast<UINT>(id), MF_BYCOMMAND | MF_ENABLED);
        return 0;
    case WM_TIMER:
        if (wParam == kPollTimer) {
            // A WM_CLOSE that came during a dialog is carried out at the first tick that finds the
            // window enabled again. Return at once: close() has cleared hwnd_ and shut the core
            // down, and the lines below use both.
            if (closePending_ && IsWindowEnabled(hwnd_)) {
                close();
                return 0;
            }
            if (actions_.raiseRequested && actions_.raiseRequested()) bringToFront();
            if (actions_.poll) actions_.poll();
            if (actions_.title) {
                const std::wstring title = windows_text::wide(actions_.title());
                wchar_t shown[512] = {};
                GetWindowTextW(hwnd_, shown, static_cast<int>(std::size(shown)));
                if (title != shown) SetWindowTextW(hwnd_, title.c_str());
            }
        }
        return 0;
    case WM_DPICHANGED: {
        // The new monitor's scale; the suggested rectangle places the window.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        applyDpi(HIWORD(wParam));
        return 0;
    }
    // Windows uses the low four bits of the command itself, so they are masked: 0xF063 & 0xFFF0
    // gives 0xF060, SC_CLOSE. Left to DefWindowProcW, it would become a WM_CLOSE and close without
    // the question.
    case WM_SYSCOMMAND:
        // The close box and Alt+F4 (during a dialog the window is disabled
        // and they do not reach it).
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            quitAsked();
            return 0;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_CLOSE:
        // A close request during a modal dialog or message box (a console
        // Ctrl+C, taskkill) cancels Preferences and waits for the box.
        if (!IsWindowEnabled(hwnd_)) {
            // Closing now would pull the core away beneath a dialog that is still running its own
            // loop; the timer looks again every 100 ms.
            closePending_ = true;
            if (actions_.cancelDialogs) actions_.cancelDialogs();
            return 0;
        }
        close();
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}
