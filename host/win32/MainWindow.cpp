/*
 * Creates the program's top-level window, gives its client area to the editor and turns menu, key,
 * timer and close messages into calls on the Actions callbacks. Messages enter at windowProc,
 * which finds the object in the window's user data and passes them to handle; menu commands go on
 * to command. A timer drives the polling callbacks and the title. hwnd_ also serves as a state
 * flag: it is null until CreateWindowExW has returned and again once close() has run, and messages
 * then get default handling. Each callback may be empty and is tested before it is called.
 */
#include "MainWindow.h"

#include <iostream>

#include "CorvaneLayout.h"
#include "EditorView.h"
#include "IPlugAPP.h"
#include "MenuIds.h"
#include "win32/WindowsText.h"

namespace {

constexpr const wchar_t* kClassName = L"CorvaneMainWindow";
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriodMs = 100;
// Without WS_THICKFRAME and WS_MAXIMIZEBOX the frame offers no resizing: the window's size follows
// the editor. fitToEditor passes the same style to the frame calculation, so the two must stay
// equal.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Looked up at run time, so the program still starts where user32.dll lacks the function. The
// result is null there, and each caller needs a fallback.
template <class Fn> Fn user32Function(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT windowDpi(HWND hwnd) {
    static const auto getDpi = user32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = getDpi != nullptr ? getDpi(hwnd) : 0;
    // Never 0: a missing function or a failed query counts as 96, which is scale 1.
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// "&" would mark a mnemonic: a name holding one shows it doubled.
std::wstring menuText(const std::string& name, const char* keys) {
    std::string text;
    for (char c : name)
        text += c == '&' ? std::string("&&") : std::string(1, c);
    // The tab puts the key text in the menu's right-hand column. The name "A & B" with "Ctrl+Z"
    // becomes "A && B", a tab and "Ctrl+Z", and shows one ampersand.
    return windows_text::wide(text + "\t" + keys);
}

void append(HMENU menu, int id, const wchar_t* text) {
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), text);
}

} // namespace

// To be called before the first window is created: the DPI awareness of a process has to be
// settled by then.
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

    // `this` travels to windowProc as the creation parameter. The size of 640 by 480 is
    // provisional; fitToEditor sets the real one before the window is shown.
    hwnd_ = CreateWindowExW(0, kClassName, L"Corvane", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                            480, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // The menu has to be in place before fitToEditor measures the client area, because the bar
    // takes part of the window's height.
    buildMenu();
    editor_ = std::make_unique<EditorView>(hwnd_, plugin_, corvaneResources());
    if (!editor_->loadError().empty())
        std::cerr << "corvane: the editor cannot open: " << editor_->loadError() << '\n';
    // Without graphics the window still opens, but no gesture listener, scale or resize handler is
    // set.
    if (IGraphics* g = editor_->graphics()) {
        if (actions_.gesture) g->setGestureListener(actions_.gesture);
        applyDpi(windowDpi(hwnd_));
        editor_->setResizeHandler(
            [this](int width, int height) { fitToEditor(width, height, false); });
    }
    const SIZE size = editor_->scaledSize();
    fitToEditor(size.cx, size.cy, true);
    SetTimer(hwnd_, kPollTimer, kPollPeriodMs, nullptr);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
}

MainWindow::~MainWindow() {
    // The editor goes before its parent window. After close() both are gone already and the tests
    // skip them; the accelerator table is still there, since no window owns it.
    editor_.reset();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    if (keys_ != nullptr) DestroyAcceleratorTable(keys_);
}

// The popups belong to the bar and the bar to the window, which destroys them with itself, so
// there is no DestroyMenu. editMenu_ is kept only to find and rewrite its items later.
void MainWindow::buildMenu() {
    HMENU file = CreatePopupMenu();
    append(file, menu_ids::kNew, L"&New");
    append(file, menu_ids::kOpen, L"&Open...\tCtrl+O");
    append(file, menu_ids::kSave, L"&Save\tCtrl+S");
    append(file, menu_ids::kSaveAs, L"Save &As...\tCtrl+Shift+S");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    append(file, menu_ids::kExportPattern, L"Export &Pattern as MIDI...");
    append(file, menu_ids::kExportChain, L"Export &Chain as MIDI...");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    append(file, menu_ids::kPreferences, L"&Preferences...\tCtrl+,");
    append(file, menu_ids::kQuit, L"&Quit");
    editMenu_ = CreatePopupMenu();
    append(editMenu_, menu_ids::kUndo, L"&Undo\tCtrl+Z");
    append(editMenu_, menu_ids::kRedo, L"&Redo\tCtrl+Shift+Z");
    HMENU help = CreatePopupMenu();
    append(help, menu_ids::kAbout, L"&About");
    append(help, menu_ids::kReadManual, L"&Read Manual");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(editMenu_), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    SetMenu(hwnd_, bar);

    // The keys send the same ids as the menu items and so arrive in command() by the same way.
    // Redo has two keys, of which the menu shows one.
    ACCEL keys[] = {
        {FCONTROL | FVIRTKEY, VK_OEM_COMMA, static_cast<WORD>(menu_ids::kPreferences)},
        {FCONTROL | FVIRTKEY, 'S', static_cast<WORD>(menu_ids::kSave)},
        {FCONTROL | FVIRTKEY, 'O', static_cast<WORD>(menu_ids::kOpen)},
        {FCONTROL | FSHIFT | FVIRTKEY, 'S', static_cast<WORD>(menu_ids::kSaveAs)},
        {FCONTROL | FVIRTKEY, 'Z', static_cast<WORD>(menu_ids::kUndo)},
        {FCONTROL | FSHIFT | FVIRTKEY, 'Z', static_cast<WORD>(menu_ids::kRedo)},
        {FCONTROL | FVIRTKEY, 'Y', static_cast<WORD>(menu_ids::kRedo)},
    };
    keys_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

void MainWindow::applyDpi(UINT dpi) {
    IGraphics* g = editor_ ? editor_->graphics() : nullptr;
    if (g == nullptr) return;
    // The editor's size limits are in device-independent pixels: the corner
    // resizer may scale it between them times the monitor's scale.
    const double scale = dpi / double(USER_DEFAULT_SCREEN_DPI);
    const PluginConfig& config = plugin_.config();
    // The limits are set only when all four are positive; a single zero leaves the graphics'
    // limits as they were.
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
    const EditMenuState state = actions_.editState();
    const auto item = [this](int id, const std::string& name, const char* keys, bool enabled) {
        const std::wstring text = menuText(name, keys);
        // ModifyMenuW replaces the whole item along with its state, so the greying has to come
        // after it.
        ModifyMenuW(editMenu_, static_cast<UINT>(id), MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(id), text.c_str());
        EnableMenuItem(editMenu_, static_cast<UINT>(id),
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    item(menu_ids::kUndo, state.undo, "Ctrl+Z", state.canUndo);
    item(menu_ids::kRedo, state.redo, "Ctrl+Shift+Z", state.canRedo);
}

void MainWindow::fitToEditor(int width, int height, bool centre) {
    // Width and height are those of the client area. The adjusting call moves the edges outwards,
    // so left and top turn negative: a result of {-8, -50, 808, 608} for 800 by 600 means a window
    // of 816 by 658. Its TRUE argument allows for a menu bar of one line.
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
        // With SWP_NOMOVE the zeros in x and y are ignored and the window stays where the user put
        // it.
        flags |= SWP_NOMOVE;
    }
    SetWindowPos(hwnd_, nullptr, x, y, outerWidth, outerHeight, flags);
    // A menu bar that wraps onto a second line takes client height: grow by it.
    RECT client;
    GetClientRect(hwnd_, &client);
    // The client area starts at 0, so bottom is its height. If 600 was asked for and 580 is left,
    // the window grows by 20.
    if (client.bottom < height) {
        outerHeight += height - client.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, outerWidth, outerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

int MainWindow::run() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; the comparison ends the loop for both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Menu keys are tried first, whichever window the key message is for; a key that matches
        // is not passed on. hwnd_ is null after close(), when messages may still be waiting.
        if (hwnd_ != nullptr && TranslateAcceleratorW(hwnd_, keys_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void MainWindow::bringToFront() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Windows may refuse to change the foreground window. The taskbar button then flashes until
    // the user brings the window to the front.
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
        // Posted, so that Quit goes through the WM_CLOSE branch like the close box, after this
        // command has returned.
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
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
        return;
    }
}

// The order matters. Without the timer no poll can follow the shutdown. hwnd_ is cleared before
// DestroyWindow, so the messages of the destruction no longer reach handle(); windowProc still
// sees WM_DESTROY and ends the loop. The object itself lives on until its owner deletes it.
void MainWindow::close() {
    KillTimer(hwnd_, kPollTimer);
    editor_.reset(); // the editor goes first
    if (actions_.shutdown) actions_.shutdown();
    HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
}

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // The message loop ends with the window.
    if (message == WM_DESTROY) PostQuitMessage(0);
    // The user data is still zero for messages that come ahead of WM_NCCREATE, such as
    // WM_GETMINMAXINFO.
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
            // A modal box disables its owner, so an enabled window means that the box has gone.
            // The return is needed: after close() the callbacks below must not run.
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
                // Set only when it differs, so the caption is not redrawn at every tick.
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
    case WM_CLOSE:
        // A close request during a modal dialog or message box (a console
        // Ctrl+C, taskkill) cancels Preferences and waits for the box.
        if (!IsWindowEnabled(hwnd_)) {
            // The timer branch picks this up on the first tick after the window is enabled again.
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
