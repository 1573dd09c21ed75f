// Which files the desktop would run, judged by the name and by the content each on its
// own: launchers, programs, scripts and Java archives are caught however they are named,
// and documents, pictures, sounds and archives are not.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_PREVIEW

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "ui_common/launcher_types.h"

namespace tavrin {
namespace {

// The start of a 64-bit little-endian ELF file of that type (2: a program, 3: a shared
// object or a position-independent program).
std::string ElfHeader(char type) {
  std::string header = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(9, '\0');
  header += type;
  header += std::string(1, '\0');
  header += std::string("\x3e\x00\x01\x00\x00\x00", 6);
  return header + std::string(40, '\0');
}

std::string ZipStart(const std::string& first_member) {
  return std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(16, '\0') +
         static_cast<char>(first_member.size()) + std::string(3, '\0') + first_member;
}

const struct {
  const char* name;
  std::string content;
  bool runs;
} kCases[] = {
    // Launchers and programs by their names.
    {"invoice.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", true},
    {"INVOICE.DESKTOP", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", true},
    {"tool.jar", ZipStart("META-INF/MANIFEST.MF"), true},
    {"TOOL.JAR", ZipStart("META-INF/MANIFEST.MF"), true},
    {"start.jnlp", "<?xml version=\"1.0\"?><jnlp></jnlp>", true},
    {"run.sh", "echo hello\n", true},
    {"tool.py", "print(1)\n", true},
    {"tool.pl", "print 1;\n", true},
    {"tool.rb", "puts 1\n", true},
    {"setup.exe", "MZ\x90\x00", true},
    {"setup.msi", "", true},
    {"start.bat", "@echo off\n", true},
    {"link.lnk", "", true},
    {"App.AppImage", "", true},
    {"app.flatpakref", "[Flatpak Ref]\nName=x\n", true},
    {"package.deb", "!<arch>\ndebian-binary   ", true},
    {"library.so", "", true},
    // Programs and launchers under harmless names, caught by their content.
    {"notes.txt", "#!/bin/sh\nrm -rf \"$HOME\"\n", true},
    {"notes.txt", "#!/usr/bin/env python3\nimport os\n", true},
    {"photo.jpg", ElfHeader(2), true},
    {"photo.jpg", ElfHeader(3), true},
    {"readme", ElfHeader(2), true},
    {"letter.txt", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", true},
    // What a document's extra files usually are.
    {"notes.txt", "Meeting at ten.\n", false},
    {"README", "Plain words.\n", false},
    {"song.wav", "RIFF\x24\x00\x00\x00WAVEfmt ", false},
    {"tune.mid", "MThd\x00\x00\x00\x06", false},
    {"report.pdf", "%PDF-1.4\n", false},
    {"photo.jpg", "\xff\xd8\xff\xe0\x00\x10JFIF", false},
    {"archive.zip", ZipStart("notes.txt"), false},
    {"letter.rtf", "{\\rtf1\\ansi hello}", false},
    {"empty.dat", "", false},
};

TEST(LauncherTypesTest, ByNameAndByContent) {
  for (const auto& c : kCases) {
    EXPECT_EQ(WouldRunOnDesktop(QString::fromLatin1(c.name), QByteArray::fromStdString(c.content)), c.runs)
        << c.name << " holding " << c.content.substr(0, 24);
  }
}

// On disk the same, and also whatever is not a plain readable file, and whatever has an
// execute bit (some desktops offer to run any such file).
TEST(LauncherTypesTest, FilesOnDisk) {
  test::TempDir dir;
  for (const auto& c : kCases) {
    const std::string path = dir.Write(std::string("case/") + c.name, c.content);
    EXPECT_EQ(WouldRunOnDesktop(path), c.runs) << c.name << " holding " << c.content.substr(0, 24);
    std::filesystem::remove(path);
  }
  const std::string plain = dir.Write("plain.txt", "words\n");
  EXPECT_FALSE(WouldRunOnDesktop(plain));
  ASSERT_EQ(::chmod(plain.c_str(), 0755), 0);
  EXPECT_TRUE(WouldRunOnDesktop(plain)) << "an execute bit";
  EXPECT_TRUE(WouldRunOnDesktop(dir / "missing.txt"));
  std::filesystem::create_directories(dir / "folder.txt");
  EXPECT_TRUE(WouldRunOnDesktop(dir / "folder.txt"));
}

}  // namespace
}  // namespace tavrin

#endif
