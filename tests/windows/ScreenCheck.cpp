// corvane-screen-check: compares what a window on an X server shows with the
// Corvane editor drawn without any window, for the checks of the Windows
// program under Wine (scripts/test-windows).
//
//   corvane-screen-check render FILE.png     the editor at start-up, headless
//   corvane-screen-check find FILE.png       where on $DISPLAY's screen the
//                                            picture appears pixel for pixel
//                                            ("X Y"; exit 1 when nowhere)
//   corvane-screen-check compare FILE.png X Y
//                                            the pixels of the screen at X, Y
//                                            that differ from the picture:
//                                            "COUNT LEFT TOP RIGHT BOTTOM"
//   corvane-screen-check compare FILE.png X Y L T R B
//                                            the same, counting only the
//                                            picture's pixels in L,T - R,B
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "PngFile.h"

// Last: Xlib's macros (None, Status ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// 0xRRGGBB per pixel, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture fromImage(const ImageBuffer& image) {
    Picture p{image.width(), image.height(), {}};
    p.pixels.reserve(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = image.pixel(x, y); // opaque: premultiplied is straight
            p.pixels.push_back((uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2]);
        }
    return p;
}

bool captureScreen(Picture& out) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "corvane-screen-check: cannot open the display\n";
        return false;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        XCloseDisplay(display);
        return false;
    }
    out = {attributes.width, attributes.height, {}};
    out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

int render(const std::string& file) {
    // As corvane starts: parameter defaults, the host named, the editor
    // opened and given a few idle rounds to take what the plug-in sends it.
    Corvane plugin;
    installCorvaneEditor(plugin);
    plugin.parameterReset();
    auto editor = createEditor(plugin, corvaneResources());
    for (int i = 0; i < 5; ++i) {
        plugin.idleCallback();
        editor->onIdle(IGraphics::Clock::now());
    }
    editor->draw();
    png::write(file, editor->frameBuffer());
    return 0;
}

// Pixels of the screen at (left, top) that differ from the picture, and where.
struct Difference {
    long count = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels of the picture's region [x0, x1) x [y0, y1) that the screen at
// (left, top) shows differently.
Difference compare(const Picture& screen, const Picture& picture, int left, int top, int x0 = 0,
                   int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30) {
    Difference d{0, picture.width, picture.height, 0, 0};
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
            const int sx = left + x;
            const int sy = top + y;
            const bool inside = sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height;
            if (inside && screen.at(sx, sy) == picture.at(x, y)) continue;
            ++d.count;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x + 1);
            d.bottom = std::max(d.bottom, y + 1);
        }
    return d;
}

int find(const Picture& screen, const Picture& picture) {
    for (int top = 0; top + picture.height <= screen.height; ++top)
        for (int left = 0; left + picture.width <= screen.width; ++left) {
            bool row = true;
            for (int x = 0; x < picture.width && row; ++x)
                row = screen.at(left + x, top) == picture.at(x, 0);
            if (!row || compare(screen, picture, left, top).count != 0) continue;
            std::cout << left << ' ' << top << '\n';
            return 0;
        }
    std::cerr << "corvane-screen-check: the picture is nowhere on the screen\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "render") return render(args[1]);
        if ((args.size() == 2 && args[0] == "find") ||
            ((args.size() == 4 || args.size() == 8) && args[0] == "compare")) {
            const Picture picture = fromImage(png::read(args[1]));
            Picture screen;
            if (!captureScreen(screen)) return 2;
            if (args[0] == "find") return find(screen, picture);
            const Difference d =
                args.size() == 8 ? compare(screen, picture, std::stoi(args[2]), std::stoi(args[3]),
                                           std::stoi(args[4]), std::stoi(args[5]),
                                           std::stoi(args[6]), std::stoi(args[7]))
                                 : compare(screen, picture, std::stoi(args[2]), std::stoi(args[3]));
            std::cout << d.count << ' ' << d.left << ' ' << d.top << ' ' << d.right << ' '
                      << d.bottom << '\n';
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "corvane-screen-check: " << e.what() << '\n';
        return 2;
    }
    std::cerr << "usage: corvane-screen-check render FILE.png | find FILE.png | compare FILE.png "
                 "X Y [L T R B]\n";
    return 2;
}
