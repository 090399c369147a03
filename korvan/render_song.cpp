#include "korvan/render_song.h"

#include <algorithm>

#include "pc/host/audio.h"

namespace korvan {

bool render_song(Engine& engine, const SongRender& job, double* seconds_rendered,
                 std::string* error) {
    pc::host::RenderOptions options;
    options.path = job.path;
    options.rate = job.rate;
    options.progress = job.progress;
    options.stop = job.stop;
    options.pull = [&engine](float* out, std::size_t frames) { return engine.render(out, frames); };
    if (job.seconds > 0.0) {
        options.max_seconds = job.seconds;
        options.ends = false;
    } else {
        options.max_seconds = job.longest * std::max(1u, job.loops);
    }
    return pc::host::render_to_file(options, seconds_rendered, error);
}

} // namespace korvan
