/*
 * Gives each test its own directory under the system temporary path and deletes it, with its
 * contents, when the object is destroyed. Static Write and Read move raw bytes so tests can plant
 * files and inspect them.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pdfimport-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; on failure the path stays empty and the destructor
        // removes nothing.
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Errors are ignored so that a failed cleanup cannot throw from a destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};
