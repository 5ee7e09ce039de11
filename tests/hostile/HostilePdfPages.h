#pragma once

// Hostile PDF files for the preview, made in memory: damaged, encrypted and
// oversized files, and pages built to make the raster device allocate or
// work by their own numbers. The hostile-file tests load each as the
// converter window does; the preview bench measures how long each takes
// and how much memory.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/preview/PdfFixture.h"

namespace hostile {

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Standard security with a user password: the empty password does not open it.
inline std::string Encrypted() {
    const std::string key32(64, 'A');
    return Replaced(MakePdf({{}}), "/Root 1 0 R",
                    "/Root 1 0 R /Encrypt << /Filter /Standard /V 1 /R 2 /O <" + key32 + "> /U <" + key32 +
                        "> /P -4 >> /ID [<0123456789ABCDEF0123456789ABCDEF><0123456789ABCDEF0123456789ABCDEF>]");
}

inline std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " " + dictionary + " >>\nstream\n" + data + "\nendstream";
}

// Forms 5, 6, ...: each draws the next `calls` times, the last a line; with
// `group` each is a transparency group.
inline std::string FormChain(int forms, int calls, bool group) {
    std::vector<std::string> objects;
    for (int k = 0; k < forms; ++k) {
        const int next = 6 + k;
        std::string body = "0 0 m 10 10 l S", resources;
        if (k + 1 < forms) {
            body.clear();
            for (int c = 0; c < calls; ++c) body += "q 1 0 0 1 " + std::to_string(c) + " 0 cm /F Do Q ";
            resources = "/Resources << /XObject << /F " + std::to_string(next) + " 0 R >> >>";
        }
        objects.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " +
                                     std::string(group ? "/Group << /S /Transparency /I true >> " : "") + resources,
                                 body));
    }
    return PageWith("/XObject << /F 5 0 R >>", "/F Do", objects);
}

// Soft masks whose mask forms set the next soft mask, `depth` deep.
inline std::string SoftMaskChain(int depth) {
    std::vector<std::string> objects;
    for (int k = 0; k < depth; ++k) {
        // Object 5 + 2k: the graphics state; 6 + 2k: its mask's form.
        const int form = 6 + 2 * k, nextState = 7 + 2 * k;
        objects.push_back("<< /Type /ExtGState /SMask << /S /Luminosity /G " + std::to_string(form) + " 0 R >> >>");
        const std::string body = k + 1 < depth ? "/G gs 0.5 g 0 0 612 792 re f" : "0.5 g 0 0 612 792 re f";
        const std::string resources =
            k + 1 < depth ? "/Resources << /ExtGState << /G " + std::to_string(nextState) + " 0 R >> >>" : "";
        objects.push_back(
            Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency /CS "
                   "/DeviceGray >> " +
                       resources,
                   body));
    }
    return PageWith("/ExtGState << /G 5 0 R >>", "/G gs 0 0 1 rg 0 0 612 792 re f", objects);
}

inline std::string TilingPattern(const std::string& step, const std::string& cell) {
    return PageWith("/Pattern << /P 5 0 R >>", "/Pattern cs /P scn 0 0 612 792 re f",
                    {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + step + " " + step + "] /XStep " +
                                step + " /YStep " + step + " /Resources << >>",
                            cell)});
}

// Triangles of a free-form mesh, each across the whole page: 8 bits of
// flag, 16 bits a coordinate, 8 bits a colour component.
inline std::string TriangleMesh(int triangles) {
    std::string data;
    auto vertex = [&data](unsigned x, unsigned y, unsigned char shade) {
        data += '\0';
        data += char(x >> 8);
        data += char(x & 255);
        data += char(y >> 8);
        data += char(y & 255);
        data += std::string(3, char(shade));
    };
    for (int t = 0; t < triangles; ++t) {
        vertex(0, 0, 0);
        vertex(65535, unsigned(t * 7) & 65535, 128);
        vertex(unsigned(t * 13) & 65535, 65535, 255);
    }
    return PageWith("/Shading << /S 5 0 R >>", "/S sh",
                    {Stream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                            "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]",
                            data)});
}

// Coons patches, each across the whole page.
inline std::string PatchMesh(int patches) {
    std::string data;
    auto number = [&data](unsigned value) {
        data += char(value >> 8 & 255);
        data += char(value & 255);
    };
    const unsigned corners[12][2] = {{0, 0},         {0, 20000},     {0, 45000},     {0, 65535},
                                     {20000, 65535}, {45000, 65535}, {65535, 65535}, {65535, 45000},
                                     {65535, 20000}, {65535, 0},     {45000, 0},     {20000, 0}};
    for (int p = 0; p < patches; ++p) {
        data += '\0';
        for (const auto& corner : corners) {
            number(corner[0]);
            number((corner[1] + unsigned(p) * 7) & 65535);
        }
        for (int c = 0; c < 4; ++c) data += std::string{char(c * 60), char(255 - c * 60), char(p & 255)};
    }
    return PageWith("/Shading << /S 5 0 R >>", "/S sh",
                    {Stream("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                            "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]",
                            data)});
}

// One row of random segments across the page, a million of them, filled.
inline std::string MillionSegments() {
    std::string ops = "0 0 m\n";
    unsigned seed = 1;
    for (int i = 0; i < 1000000; ++i) {
        seed = seed * 1103515245 + 12345;
        ops += std::to_string((seed >> 8) % 612) + " " + std::to_string((seed >> 16) % 792) + " l\n";
    }
    return PageWith("", ops + "f");
}

struct HostilePdfPage {
    const char* name;
    std::function<std::string()> build;
    bool shows;  // page 1 is rendered and shown
};

inline std::ostream& operator<<(std::ostream& out, const HostilePdfPage& c) { return out << c.name; }

inline const HostilePdfPage kHostilePdfPages[] = {
    {"valid",
     [] {
         return MakePdf({{}, {}});
     },
     true},
    {"empty", [] { return std::string(); }, false},
    {"garbage", [] { return std::string("this is a text file that claims nothing\n"); }, false},
    {"header_only", [] { return std::string("%PDF-1.7\n"); }, false},
    {"cut_to_a_third",
     [] {
         const std::string pdf = MakePdf({{}});
         return pdf.substr(0, pdf.size() / 3);
     },
     false},
    {"encrypted", Encrypted, false},
    {"no_pages", [] { return MakePdf({}); }, false},
    // A page tree whose kid is the tree itself: the library finds the page
    // object by scanning the file.
    {"page_tree_loop", [] { return Replaced(MakePdf({{}}), "/Kids [4 0 R ]", "/Kids [2 0 R ]"); }, true},
    // The xref table points nowhere; the library rebuilds it from the objects.
    {"broken_xref", [] { return Replaced(MakePdf({{}}), "startxref\n", "startxref\n9"); }, true},
    {"count_two_billion", [] { return Replaced(MakePdf({{}}), "/Count 1", "/Count 2000000000"); }, false},
    {"huge_media_box",
     [] {
         return MakePdf({{1e9, 1e9}});
     },
     true},
    {"inverted_media_box",
     [] {
         return MakePdf({{-612, -792}});
     },
     true},
    // An image claiming 100000 x 100000 pixels with four bytes of data.
    {"huge_image",
     [] {
         return PageWith("/XObject << /Im1 5 0 R >>", "q 500 0 0 500 50 50 cm /Im1 Do Q",
                         {"<< /Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
                          "/BitsPerComponent 8 /Length 4 >>\nstream\nabcd\nendstream"});
     },
     true},
    // An image mask painted with a pattern, claiming 100000 x 100000 and a
    // million x 100000 pixels with four bytes of data.
    {"image_mask_with_a_pattern",
     [] {
         return PageWith("/Pattern << /P 5 0 R >> /XObject << /M 6 0 R >>",
                         "/Pattern cs /P scn q 500 0 0 500 50 50 cm /M Do Q",
                         {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                 "/Resources << >>",
                                 "1 0 0 rg 0 0 5 5 re f"),
                          Stream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ImageMask true",
                                 "\x55\xaa\x55\xaa")});
     },
     true},
    {"wider_image_mask_with_a_pattern",
     [] {
         return PageWith("/Pattern << /P 5 0 R >> /XObject << /M 6 0 R >>",
                         "/Pattern cs /P scn q 500 0 0 500 50 50 cm /M Do Q",
                         {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                 "/Resources << >>",
                                 "1 0 0 rg 0 0 5 5 re f"),
                          Stream("/Type /XObject /Subtype /Image /Width 1000000 /Height 100000 /ImageMask true",
                                 "\x55\xaa\x55\xaa")});
     },
     true},
    {"inline_image_mask_claiming_billions",
     [] { return PageWith("", "q 500 0 0 500 50 50 cm BI /W 100000 /H 100000 /IM true ID \x55\xaa EI Q"); }, true},
    // A small image stretched a million times past the page.
    {"image_stretched_past_the_page",
     [] {
         return PageWith("/XObject << /I 5 0 R >>", "q 10000000 0 0 10000000 -100 -100 cm /I Do Q",
                         {Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                 "/BitsPerComponent 8",
                                 "abcdefghijkl")});
     },
     true},
    {"page_of_a_million_points",
     [] {
         return MakePdf({{1e6, 1e6}});
     },
     true},
    {"count_of_two_to_the_31", [] { return Replaced(MakePdf({{}}), "/Count 1", "/Count 2147483648"); }, false},
    {"forms_nested_five_thousand_deep", [] { return FormChain(5000, 1, false); }, true},
    // Forty forms, each drawing the next twice: a trillion lines.
    {"forms_drawn_again_and_again", [] { return FormChain(40, 2, false); }, true},
    {"transparency_groups_nested_deep", [] { return FormChain(300, 1, true); }, true},
    {"transparency_group_of_a_billion_points",
     [] {
         return PageWith("/XObject << /F 5 0 R >>", "1000000 0 0 1000000 0 0 cm /F Do",
                         {Stream("/Type /XObject /Subtype /Form /BBox [-1000000000 -1000000000 1000000000 "
                                 "1000000000] /Group << /S /Transparency >>",
                                 "0 0 1 rg 0 0 100 100 re f")});
     },
     true},
    {"soft_masks_nested_deep", [] { return SoftMaskChain(60); }, true},
    {"a_million_segment_path", MillionSegments, true},
    {"tiling_pattern_of_a_huge_step", [] { return TilingPattern("30000", "1 0 0 rg 0 0 5 5 re f"); }, true},
    {"tiling_pattern_of_a_tiny_step", [] { return TilingPattern("0.01", "0 0 0 RG 0.001 w 0 0 m 0.01 0.01 l S"); },
     true},
    {"type3_glyphs_of_a_million_points",
     [] {
         return PageWith("/Font << /T 5 0 R >>", "BT /T 1000 Tf 0 0 Td (aaaa) Tj ET",
                         {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000000 1000000] /FontMatrix [1 0 0 1 0 0] "
                          "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar "
                          "97 /Widths [1000] >>",
                          Stream("", "1000 0 0 0 1000000 1000000 d1 0 0 1000000 1000000 re f")});
     },
     true},
    {"shading_of_many_triangles", [] { return TriangleMesh(60000); }, true},
    {"shading_of_many_patches", [] { return PatchMesh(20000); }, true},
    {"dashes_of_a_thousandth_of_a_point",
     [] { return PageWith("", "[0.001 0.001] 0 d 2 w 0 0 m 612 792 l 612 0 m 0 792 l S"); }, true},
    // Paths and text with absurd numbers.
    {"absurd_operands",
     [] {
         return PageWith("",
                         "1e38 0 0 1e38 0 0 cm 0 0 m 1e30 1e30 l -1e30 5 l h f 99999 w 0 0 1e20 1e20 re S "
                         "BT /F9 1e30 Tf (x) Tj ET");
     },
     true},
};

}  // namespace hostile
