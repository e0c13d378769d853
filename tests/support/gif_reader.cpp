/*
 * Decodes a whole GIF into memory and replays its frames on one canvas of palette indices, keeping
 * a copy of the canvas after each frame. Every frame draws over what the earlier ones left, so the
 * frames must be handled in file order. A separate helper runs an external optimiser to give tests
 * a size to compare with.
 */
#include "gif_reader.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vev::test {

Film readFilm(const std::filesystem::path& file)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) throw std::runtime_error(file.string() + ": " + GifErrorString(error));
    // Takes ownership before the decoding step, so the file is closed even when that step throws.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error(file.string() + ": " + GifErrorString(gif->Error));

    Film film;
    film.width = gif->SWidth;
    film.height = gif->SHeight;
    if (gif->SColorMap) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            film.palette.insert(film.palette.end(), {c.Red, c.Green, c.Blue});
        }
    }
    // Pixels that no frame has drawn yet read as index 0.
    std::vector<uint8_t> canvas(static_cast<size_t>(film.width) * film.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                film.loops = true;
        }
        FilmFrame frame;
        GraphicsControlBlock control{};
        // Preset so that a frame without a control block counts as having no transparent colour.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        frame.delay = control.DelayTime;
        frame.transparent = control.TransparentColor;
        frame.disposal = control.DisposalMode;
        const GifImageDesc& desc = image.ImageDesc;
        frame.x = desc.Left;
        frame.y = desc.Top;
        frame.w = desc.Width;
        frame.h = desc.Height;
        frame.localColours = desc.ColorMap != nullptr;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const uint8_t value = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
                if (value == frame.transparent) continue;
                // In a film 320 wide, pixel (3, 1) of a frame placed at (10, 2) goes to 3 * 320 +
                // 13 = 973.
                canvas[static_cast<size_t>(desc.Top + y) * film.width + desc.Left + x] = value;
            }
        frame.canvas = canvas;
        film.frames.push_back(std::move(frame));
    }
    return film;
}

uintmax_t gifsicleO3Size(const std::filesystem::path& file)
{
    // The result is written beside the input and stays there.
    const std::filesystem::path optimised = file.string() + ".O3.gif";
    const std::string command = "gifsicle -O3 '" + file.string() + "' -o '" + optimised.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("gifsicle failed: " + command);
    return std::filesystem::file_size(optimised);
}

} // namespace vev::test
