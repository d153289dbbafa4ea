// Reads Unihan_Readings.txt on standard input and writes, on standard output, the C++ table of
// the first kMandarin reading of each character without its tone mark, for marc/Pinyin.cpp.

#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Letters with tone marks (and ü) as plain letters; ü is written "v" as the input methods do.
const std::map<char32_t, char> ToneFree{
    {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'}, {U'è', 'e'},
    {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'}, {U'ì', 'i'}, {U'ō', 'o'},
    {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'}, {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'},
    {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'}, {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'},
};

std::u32string decodeUtf8(const std::string& bytes) {
    std::u32string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < bytes.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string withoutTone(const std::string& reading) {
    std::string out;
    for (const char32_t c : decodeUtf8(reading)) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (const auto it = ToneFree.find(c); it != ToneFree.end())
            out.push_back(it->second);
    }
    return out;
}

} // namespace

int main() {
    std::map<std::uint32_t, std::string> readings;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string codepoint;
        std::string key;
        std::string reading;
        if (!(fields >> codepoint >> key >> reading) || key != "kMandarin" || codepoint.rfind("U+", 0) != 0)
            continue;
        readings[static_cast<std::uint32_t>(std::stoul(codepoint.substr(2), nullptr, 16))] =
            withoutTone(reading);
    }
    std::map<std::string, size_t> syllableIndex;
    std::vector<std::string> syllables;
    for (const auto& [cp, syllable] : readings) {
        if (syllableIndex.emplace(syllable, syllables.size()).second)
            syllables.push_back(syllable);
    }
    std::cout << "// Generated at build time from Unihan_Readings.txt (kMandarin); do not edit.\n"
                 "#include \"PinyinTable.h\"\n\nnamespace pinyintable {\n\nconst char* const Syllables[] = {";
    for (size_t i = 0; i < syllables.size(); ++i)
        std::cout << (i % 12 == 0 ? "\n    " : " ") << '"' << syllables[i] << "\",";
    std::cout << "\n};\n\nconst Reading Readings[] = {";
    size_t n = 0;
    for (const auto& [cp, syllable] : readings)
        std::cout << (n++ % 8 == 0 ? "\n    " : " ") << "{0x" << std::hex << cp << std::dec << ", "
                  << syllableIndex[syllable] << "},";
    std::cout << "\n};\n\nconst std::size_t ReadingCount = " << readings.size()
              << ";\n\n} // namespace pinyintable\n";
    return readings.empty() ? 1 : 0;
}
