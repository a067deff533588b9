/*
 * Turns a run's outcome into files in the output folder. RenderFilesIn gives the run a writer that
 * encodes each rendered image as a PNG through the folder. WriteResultFiles writes the two JSON
 * files and one SVG per picture, advances the progress once per file, and commits the set only
 * after every write.
 */
#include "headless_host/application/result_files.h"

#include "headless_host/picture/picture.h"
#include "headless_host/picture/png_file.h"
#include "headless_host/project_file/write_project.h"

namespace knotwell::application {

namespace fs = std::filesystem;
namespace pf = project_file;

RenderWriter RenderFilesIn(OutputFolder& out) {
    return [&out](std::size_t layer, int frame, const host::RenderedImage& image) {
        out.WriteRender(layer, frame, picture::EncodePng(image.width, image.height, image.rgba.data()));
    };
}

std::vector<fs::path> WriteResultFiles(const RunOutcome& outcome, OutputFolder& out, RunProgress& progress) {
    out.ExpectPictures(outcome.pictures.size());
    // Two items more than the pictures, one for each JSON file; three pictures make five items.
    progress.Start("writing the results", static_cast<long>(outcome.pictures.size()) + 2);
    std::vector<fs::path> written{out.PathOf("result.json"), out.PathOf("shapes.json")};
    out.Write("result.json", pf::WriteProject(outcome.result));
    progress.Advance();
    out.Write("shapes.json", pf::WriteShapes(outcome.shapes));
    progress.Advance();
    for (std::size_t i = 0; i < outcome.pictures.size(); ++i) {
        out.Write(PictureName(i), picture::WriteSvg(outcome.pictures[i]));
        written.push_back(out.PathOf(PictureName(i)));
        progress.Advance();
    }
    // Commit and Finish follow every Write, so a Write that throws leaves both undone.
    out.Commit();
    progress.Finish();
    return written;
}

}  // namespace knotwell::application
