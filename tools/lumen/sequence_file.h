// Sequence files on disk as the line buffers the device library works on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lumen_tool {

class SequenceLines {
  public:
    // `count` zeroed lines of `width` bytes each.
    SequenceLines(int count, int width);
    // The lines of the file `path`, line ends kept, followed by the empty line that ends a
    // sequence. False (with `error` set) when the file cannot be read.
    bool read(const std::string& path, std::string& error);
    // Creates (or empties) the file `path` that write() fills; done before the bar is read,
    // so that a file that cannot be written fails first.
    bool create(const std::string& path, std::string& error);
    // Writes the lines, as they are, up to the first empty buffer, to the created file.
    bool write(std::string& error);

    char** data() { return _pointers.data(); }
    int width() const { return _width; }
    int count() const { return static_cast<int>(_buffers.size()); }

  private:
    void point();

    int _width = 0;
    std::vector<std::vector<char>> _buffers;
    std::vector<char*> _pointers;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> _output{nullptr, std::fclose};
};

}  // namespace lumen_tool
