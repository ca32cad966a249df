#pragma once

#include <memory>
#include <vector>

#include "IGraphics.h"
#include "IPlugAPP.h"

// A small plug-in and solid-colour bitmaps for exercising the editor core
// without resource files.
namespace testing_editor {

inline PluginConfig probeConfig(int params) {
    PluginConfig c;
    c.paramCount = params;
    c.channelLayout = "0-2";
    c.editorWidth = 400;
    c.editorHeight = 300;
    c.editorMinWidth = 100;
    c.editorMaxWidth = 1000;
    c.editorMinHeight = 100;
    c.editorMaxHeight = 1000;
    return c;
}

// Parameters: 0 and 1 switches, 2 "Level" 0..100 step 1 default 25,
// 3 "Fine" 0..1 step 0.001 default 0.5.
class ProbePlugin : public IPlugAPP {
public:
    ProbePlugin() : IPlugAPP(probeConfig(4)) {
        param(0)->initSwitch("A", false);
        param(1)->initSwitch("B", true);
        param(2)->initContinuous("Level", 25, 0, 100, 1, "%");
        param(3)->initContinuous("Fine", 0.5, 0, 1, 0.001);
    }
    void paramChangeCallback(int index) override {
        changes.push_back({index, param(index)->value()});
    }
    struct Change {
        int index;
        double value;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
};

// A bitmap of `frames` frames of w x h, frame i filled with grey level 10 * (i + 1).
inline IBitmap solidFrames(int w, int h, int frames, bool sideBySide, uint8_t alpha = 255) {
    auto pixels =
        std::make_shared<ImageBuffer>(sideBySide ? w * frames : w, sideBySide ? h : h * frames);
    for (int i = 0; i < frames; ++i) {
        const uint8_t level = static_cast<uint8_t>(10 * (i + 1) * alpha / 255);
        const IRect r =
            sideBySide ? IRect::fromSize(i * w, 0, w, h) : IRect::fromSize(0, i * h, w, h);
        pixels->fill(r, level, level, level, alpha);
    }
    return IBitmap(pixels, frames, sideBySide, "solid");
}

} // namespace testing_editor
