/*
 * Turns the range text into a list of page numbers, picks the page object references for the
 * chosen mode, and packs them into one buffer. ParsePageRange splits the text at commas and feeds
 * each item to a PageListBuilder, which keeps, per parse, a bitmap of pages already seen.
 * CollectPageRefs asks the caller's callback for each selected page's reference and formats it as
 * text. RangeListLength and BuildRangeList then join those texts, each followed by ";".
 */
#include "dialog/PageRange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialog/DecimalText.h"
#include "dialog/ImportOptions.h"
#include "platform/TextHelper.h"

namespace {

// Collects the pages of one parse, in order, repeats included until the
// list is full; after that only pages not yet listed are added.
class PageListBuilder {
public:
    // pageCount is capped at MaxListedPage; a count of 0 or less leaves a bitmap of one slot, and
    // no page passes the range checks.
    explicit PageListBuilder(int pageCount)
        : m_lastPage(std::min(pageCount, MaxListedPage)),
          m_listed(static_cast<size_t>(std::max(m_lastPage, 0)) + 1) {}

    void AppendItem(const std::string& item) {
        size_t dash = item.find('-');
        if (dash == std::string::npos) {
            int page = ReadLeadingInt(item.c_str());
            // With 5 pages, "7" and "0" are skipped.
            if (page >= 1 && page <= m_lastPage) Append(page);
            return;
        }
        // Range ends are clipped: with 5 pages "0-9" gives 1 to 5, "-4" gives 1 to 4 (an empty low
        // end reads as 0), while "3-" and "5-2" give nothing.
        int low = std::max(1, ReadLeadingInt(item.substr(0, dash).c_str()));
        int high = std::min(m_lastPage, ReadLeadingInt(item.c_str() + dash + 1));
        for (int page = low; page <= high; ++page) Append(page);
    }

    std::vector<uint16_t> Take() { return std::move(m_pages); }

private:
    void Append(int page) {
        // Indexing the bitmap is in range because every caller passes a page from 1 to m_lastPage.
        if (m_pages.size() >= MaxPageListEntries && m_listed[static_cast<size_t>(page)]) return;
        m_listed[static_cast<size_t>(page)] = true;
        m_pages.push_back(static_cast<uint16_t>(page));
    }

    // m_lastPage must stay declared before m_listed, since the bitmap's size is computed from it
    // in the initializer list.
    int m_lastPage;
    std::vector<bool> m_listed;
    std::vector<uint16_t> m_pages;
};

std::string FormatPageRef(const PageObjectRef& ref, int pageIndex) {
    char text[48];
    // Object 12, generation 0 at index 2 gives "12 0 obj 2".
    std::snprintf(text, sizeof text, "%d %d obj %d", ref.objectNumber, ref.generation, pageIndex);
    return text;
}

}  // namespace

std::vector<uint16_t> ParsePageRange(const std::string& text, int pageCount) {
    PageListBuilder pageList(pageCount);
    // The text is a C string to the user; nothing after a zero byte counts.
    const std::string trimmed = TextHelper::Trim(text.substr(0, std::strlen(text.c_str())), TextHelper::kBlanks);
    size_t start = 0;
    size_t comma;
    // An empty item such as the middle of "1,,3" reads as 0 and is skipped.
    while ((comma = trimmed.find(',', start)) != std::string::npos) {
        pageList.AppendItem(trimmed.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < trimmed.size()) pageList.AppendItem(trimmed.substr(start));
    return pageList.Take();
}

bool IsPageListed(const std::vector<uint16_t>& pageList, int page) {
    for (uint16_t listed : pageList) {
        if (listed == page) return true;
    }
    return false;
}

std::vector<std::string> CollectPageRefs(int rangeMode, const std::vector<uint16_t>& pageList, int currentPage,
                                         int pageCount, bool documentOpen, const PageReferenceFn& pageReference) {
    std::vector<std::string> pageRefs;
    if (!documentOpen || pageCount <= 0) return pageRefs;

    auto addPage = [&](int page) {
        // The index written is zero-based, one less than the page number; pages the callback has
        // no reference for are left out.
        if (std::optional<PageObjectRef> ref = pageReference(page)) pageRefs.push_back(FormatPageRef(*ref, page - 1));
    };

    if (rangeMode == ImportOptions::CurrentPage) {
        // A current page outside 1..pageCount yields an empty list.
        if (currentPage >= 1 && currentPage <= pageCount) addPage(currentPage);
        return pageRefs;
    }
    if (rangeMode == ImportOptions::PageList) {
        // Same answer as asking IsPageListed for every page, without its cost
        // of page count times list length on large documents.
        std::vector<bool> listed(static_cast<size_t>(std::min(pageCount, MaxListedPage)) + 1);
        for (uint16_t page : pageList) {
            // Entries above pageCount fall outside the bitmap and are dropped, and repeats
            // collapse, so the list "5,2,5" yields pages 2 and 5, in that order.
            if (page < listed.size()) listed[page] = true;
        }
        for (int page = 1; page < static_cast<int>(listed.size()); ++page) {
            if (listed[static_cast<size_t>(page)]) addPage(page);
        }
        return pageRefs;
    }
    // All pages, both for AllPages and for any unknown mode value.
    for (int page = 1; page <= pageCount; ++page) addPage(page);
    return pageRefs;
}

size_t RangeListLength(const std::vector<std::string>& pageRefs) {
    size_t length = 0;
    // "12 0 obj 0" and "15 0 obj 1" give 11 + 11 = 22.
    for (const std::string& entry : pageRefs) length += entry.size() + 1;
    return length;
}

std::unique_ptr<char[]> BuildRangeList(const std::vector<std::string>& pageRefs) {
    const size_t length = RangeListLength(pageRefs);
    // One more byte for the terminating zero; with no entries the buffer holds only that zero.
    std::unique_ptr<char[]> buffer(new char[length + 1]);
    char* out = buffer.get();
    for (const std::string& entry : pageRefs) {
        std::memcpy(out, entry.data(), entry.size());
        out += entry.size();
        *out++ = ';';
    }
    *out = '\0';
    return buffer;
}
