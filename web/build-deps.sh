#!/usr/bin/env bash
# Builds the browser's media libraries (SDL2, SDL2_image, SDL2_mixer,
# SDL2_ttf, freetype, harfbuzz) as static wasm libraries from Debian's own
# source packages, with Debian's emscripten. Sources come through a private
# apt configuration under the build folder, so the machine's own apt sources
# are left alone; emscripten's ports are never used (they would download).
#
#   web/build-deps.sh PREFIX_DIR
#
# Built once: a finished prefix holds a stamp and is left as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$out/prefix
stamp=$prefix/.built-v1
[ -f "$stamp" ] && exit 0
jobs=${WEB_DEPS_JOBS:-4}

# Private apt: the machine's suite, deb-src only.
apt=$out/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$out/src"
. /etc/os-release
cat >"$apt/sources.list" <<SRC
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main
SRC
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
[ -n "$(ls "$apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${aptopts[@]}" update -qq

fetch() {  # fetch PACKAGE -> prints the unpacked source folder
  local pkg=$1 dir
  dir=$(ls -d "$out/src/$pkg"-*/ 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    (cd "$out/src" && apt-get "${aptopts[@]}" source -qq "$pkg" >/dev/null 2>&1 ||
                      apt-get "${aptopts[@]}" source "$pkg" >&2)
    dir=$(ls -d "$out/src/$pkg"-*/ | head -1)
  fi
  echo "${dir%/}"
}

build() {  # build NAME SOURCE_DIR cmake-args...
  local name=$1 src=$2; shift 2
  echo "web deps: building $name" >&2
  emcmake cmake -S "$src" -B "$out/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2" "$@" >"$out/build-$name.log" 2>&1 ||
    { tail -40 "$out/build-$name.log" >&2; exit 1; }
  cmake --build "$out/build/$name" -j "$jobs" >>"$out/build-$name.log" 2>&1 &&
  cmake --install "$out/build/$name" >>"$out/build-$name.log" 2>&1 ||
    { tail -40 "$out/build-$name.log" >&2; exit 1; }
}

# emcc's JavaScript tools need Debian's node modules (acorn), which a node
# from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sdl=$(fetch libsdl2)
build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF -DSDL_TESTS=OFF

ft=$(fetch freetype)
build freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

hb=$(fetch harfbuzz)
build harfbuzz "$hb" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF

img=$(fetch libsdl2-image)
build sdl2_image "$img" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON

mix=$(fetch libsdl2-mixer)
build sdl2_mixer "$mix" -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON

ttf=$(fetch libsdl2-ttf)
build sdl2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON \
  -DSDL2TTF_FREETYPE=ON

pugi=$(fetch pugixml)
build pugixml "$pugi" -DPUGIXML_BUILD_TESTS=OFF

touch "$stamp"
echo "web deps: built in $prefix" >&2
