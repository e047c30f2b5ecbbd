// The bracket markup of the program's long texts ("[b]bold[/b]",
// "[font:l,10]", "[maroon]", "[h:yellow]...[/h]", "[eop]" ...) and its
// conversion to the RTF document that a rich label shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tansy {

// The colours that the colour tags ("[red]") and highlight tags ("[h:red]")
// name. A row's index is its RTF colour number; lookups take the lowest index
// whose name matches, ignoring case.
class MarkupColourTable {
  public:
    // The sixteen standard colours, "Black" (index 0) to "White" (index 15).
    MarkupColourTable();

    // Appends a row; an existing name is not looked for (the new row only
    // wins for indexes nobody asks for first).
    void add(const std::string& name, int red, int green, int blue);

    std::size_t size() const { return names_.size(); }
    const std::string& name(std::size_t index) const { return names_[index]; }
    // ";\redR\greenG\blueB", as written into the document's colour table.
    const std::string& entry(std::size_t index) const { return entries_[index]; }
    // Lowest index whose name equals name ignoring case; -1 when none does.
    int find(const std::string& name) const;

  private:
    std::vector<std::string> names_;
    std::vector<std::string> entries_;
};

// The complete RTF document for a markup text in the process's ANSI code
// page, using the process-wide colour table. Never fails: bracket words that
// are no tag stay as text.
std::string markupToRtf(const std::string& markup);
// The same with a given colour table, for a markup text in the given Windows
// code page. Bytes above 127 pass unchanged; the document names the page and
// its character set, so that they show as the letters of that page.
std::string markupToRtf(const std::string& markup, const MarkupColourTable& colours,
                        unsigned codePage);

// The RTF character set (\fcharsetN) of a Windows code page: 0 for 1252, 238
// for 1250, ...; 1 (the system's default) for a page without one of its own.
int rtfCharset(unsigned codePage);

// Creates the process-wide colour table when it does not exist yet, then
// appends (name, red, green, blue) unless name is empty.
void registerMarkupColour(const std::string& name, int red, int green, int blue);

// A copy of the process-wide table (created on first use, never freed).
MarkupColourTable markupColours();

} // namespace tansy
