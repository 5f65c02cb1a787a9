// Stand-in of Notepad: shows the text file named by the whole argument text, read-only.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <iostream>
#include <string>

#include "platform/error.h"
#include "posix_platform.h"
#include "ui/fltk_look.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 440;

struct Document {
  std::string title;  // "<file name> - Notepad"
  std::string text;   // what the window shows
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The whole argument text is one file name, blanks and all. A file name holds no quotes, so
// any there are only group its parts and are dropped.
std::string FileNameOf(const std::string& argumentText) {
  std::string name;
  for (char c : argumentText) {
    if (c != '"') name += c;
  }
  return Trimmed(name);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const std::string& path) { return BaseName(path).find('.') != std::string::npos; }

Document Load(platform::Files& files, const std::string& argumentText) {
  std::string path = FileNameOf(argumentText);
  if (path.empty()) return {"Untitled - Notepad", ""};
  std::string bytes;
  platform::DWORD result = files.ReadFileBytes(path, &bytes);
  // As Notepad does, a name without an extension is also tried as a .txt file.
  if (result != 0 && !HasExtension(path) && files.ReadFileBytes(path + ".txt", &bytes) == 0) {
    path += ".txt";
    result = 0;
  }
  const std::string title = BaseName(path) + " - Notepad";
  if (result != 0) {
    return {title, "Cannot find the " + path + " file.\n\n" + platform::DescribeError(result)};
  }
  return {title, platform::posix::UnixLineBreaks(bytes)};
}

int Show(const Document& document) {
  Fl_Double_Window window(kWidth, kHeight);
  window.copy_label(document.title.c_str());
  Fl_Text_Buffer buffer;
  buffer.text(document.text.c_str());
  Fl_Text_Display display(0, 0, kWidth, kHeight);
  display.buffer(&buffer);
  display.textfont(FL_COURIER);
  display.textsize(13);
  window.end();
  window.resizable(display);
  // Only the close box closes the window; Escape does nothing, as in Notepad.
  window.callback([](Fl_Widget* widget, void*) {
    if (Fl::event() == FL_CLOSE) widget->hide();
  });
  window.show();
  return Fl::run();
}

}  // namespace

int main(int argc, char** argv) {
  Document document;
  try {
    platform::posix::Options options;
    options.hostArguments.assign(argv + 1, argv + argc);
    const auto services = platform::posix::OpenPlatform(options);
    document = Load(services->files(), services->processes().ArgumentText());
  } catch (const std::exception& error) {
    std::cerr << "notepad: " << error.what() << "\n";
    return 1;
  }
  Show(document);
  return 0;
}
