# Codecs of the Windows cross build (cmake/toolchains/x86_64-w64-mingw32.cmake): zlib's static archive
# from libz-mingw-w64-dev, static libpng and libjpeg that scripts/windows/build-image-libs.sh builds
# into CORVANTIS_WINDOWS_PREFIX. FLAC and Ogg Vorbis are left out; nothing of ours reads audio files.

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

target_link_libraries(CorvantisCodecs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
target_compile_definitions(CorvantisCodecs INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
