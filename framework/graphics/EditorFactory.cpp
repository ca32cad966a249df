/*
 * Assembles an editor in dependency order: resources must be set before the layout loads bitmaps,
 * and the controls must exist before they can take parameter values.
 */
#include "EditorFactory.h"

std::unique_ptr<IGraphics> createEditor(IPlugAPP& plugin, const ResourceLocator& resources) {
    const PluginConfig& config = plugin.config();
    auto g = std::make_unique<IGraphics>(&plugin, config.editorWidth, config.editorHeight, 60, 1.0);
    if (config.editorMinWidth > 0 && config.editorMaxWidth > 0 && config.editorMinHeight > 0 &&
        config.editorMaxHeight > 0)
        g->setSizeLimits(config.editorMinWidth, config.editorMaxWidth, config.editorMinHeight,
                         config.editorMaxHeight);
    g->setResources(resources);
    plugin.editorOpenCallback();
    if (plugin.layoutFunction()) plugin.layoutFunction()(*g);
    g->syncControlsFromParameters();
    g->markAllDirty();
    // Attached last, so a layout that throws never leaves the plug-in holding a destroyed editor.
    plugin.attachEditor(g.get());
    return g;
}
