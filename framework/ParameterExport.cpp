/*
 * Selects the parameters a host may automate by asking each one in index order, and builds
 * identifiers from names byte by byte.
 */
#include "ParameterExport.h"

#include "IPlugAPP.h"

std::vector<int> automatableParameters(const IPlugAPP& plugin) {
    std::vector<int> indices;
    for (int i = 0; i < plugin.paramCount(); ++i)
        if (plugin.param(i)->canAutomate()) indices.push_back(i);
    return indices;
}

std::string parameterSymbol(std::string_view name) {
    std::string symbol;
    bool inRun = false;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit) {
            // Within letters, anything up to 'Z' is a capital, because the ASCII lower-case
            // letters come after it.
            symbol += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            inRun = false;
        } else if (!inRun) {
            // "A - B" gives "a_b": inRun lets only the first of the three separators write.
            symbol += '_';
            inRun = true;
        }
    }
    if (!symbol.empty() && symbol[0] >= '0' && symbol[0] <= '9') symbol.insert(0, 1, '_');
    return symbol;
}
