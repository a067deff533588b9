// The output folder of a run, replaced as a whole set or not at all: the
// run's files are written into a fresh folder beside it, which then takes
// its place in one rename. A failed or interrupted run (SIGINT, SIGTERM,
// SIGHUP) leaves the previous set as it was and nothing of its own; a
// second run into the same folder at the same time is refused; the files
// honour the umask.
//
//   OutputFolder out(options.out);  // checked, locked, before any work
//   out.Write("result.json", text);
//   out.Write("picture.svg", svg);
//   out.Commit();  // the new set in place, the previous one gone
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace knotwell::application {

class OutputFolder {
public:
    // Makes the folder when missing and checks it holds nothing but a
    // previous run's results (result.json, shapes.json, picture.svg,
    // picture-2.svg, ..., frames/1-0000.png, ...), which the new set
    // replaces; takes the folder's lock and makes the fresh folder beside
    // it. RunError when any of it cannot be done.
    explicit OutputFolder(std::filesystem::path folder);
    // Without Commit, the fresh folder goes and the previous set stays.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // How many pictures the set will have at most: an interruption must
    // know every name it may have to take back.
    void ExpectPictures(std::size_t count);
    // One file of the new set; RunError when it cannot be written.
    void Write(const std::string& name, std::string_view text);
    // The rendered image (PNG) of frame `frame` of layer `layer` (from 0),
    // as RenderName names it; a frame written again replaces the earlier
    // one.
    void WriteRender(std::size_t layer, int frame, std::string_view png);
    // The new set takes the folder's place and the previous one is removed;
    // RunError, with the previous set in place, when that fails.
    void Commit();

    // Where a file of the set ends up.
    std::filesystem::path PathOf(const std::string& name) const { return shown_ / name; }

private:
    void Lock();
    void Unlock();

    std::filesystem::path shown_;   // as the user gave it
    std::filesystem::path folder_;  // the folder itself, links resolved
    std::filesystem::path staging_;
    std::intptr_t lock_ = -1;  // a descriptor, or on Windows a mutex handle
    bool made_ = false;        // the folder did not exist before this run
    bool committed_ = false;
};

// The rendered image of a frame of layer `layer` (from 0):
// frames/1-0000.png, ...
std::string RenderName(std::size_t layer, int frame);

// The picture of layer `index` (from 0): picture.svg, picture-2.svg, ...
std::string PictureName(std::size_t index);

}  // namespace knotwell::application
