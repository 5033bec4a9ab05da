/*
 * SequenceLines keeps each line in its own buffer and mirrors them in an array of char pointers,
 * the char** form the device library takes. point() rebuilds that array after the buffers are
 * replaced.
 */
#include "sequence_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace lumen_tool {

SequenceLines::SequenceLines(int count, int width)
    : _width(width), _buffers(count, std::vector<char>(width, '\0')) {
    point();
}

void SequenceLines::point() {
    _pointers.clear();
    for (auto& buffer : _buffers)
        _pointers.push_back(buffer.data());
}

bool SequenceLines::read(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    _buffers.clear();
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    // getline keeps the newline; the appended NUL makes each buffer a C string.
    while ((length = ::getline(&line, &capacity, file)) >= 0) {
        _buffers.emplace_back(line, line + length);
        _buffers.back().push_back('\0');
    }
    const bool failed = std::ferror(file) != 0;  // a folder, for one, fails here
    // errno is copied before free and fclose, which may change it.
    const int readError = errno;
    std::free(line);
    std::fclose(file);
    if (failed) {
        error = std::strerror(readError);
        return false;
    }
    _buffers.emplace_back(1, '\0');  // the empty line that ends the sequence
    point();
    return true;
}

bool SequenceLines::create(const std::string& path, std::string& error) {
    _output.reset(std::fopen(path.c_str(), "wb"));
    if (!_output)
        error = std::strerror(errno);
    return _output != nullptr;
}

bool SequenceLines::write(std::string& error) {
    for (const auto& buffer : _buffers) {
        // Stops at the first empty or NUL-led buffer, so a table of 80 lines that the bar filled
        // only in part is written up to its last filled line.
        if (buffer.empty() || buffer[0] == '\0')
            break;
        std::fputs(buffer.data(), _output.get());
    }
    if (std::fflush(_output.get()) != 0 || std::ferror(_output.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace lumen_tool
