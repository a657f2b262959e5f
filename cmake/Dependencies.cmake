# Debian's FLTK CMake package is broken (it wants fluid and has unexpanded paths),
# so FLTK and libharu are found by hand and wrapped in imported targets.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# Picture files are decoded by libpng, libjpeg and giflib, never by the toolkit's own readers.
find_package(GIF REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(FLTK_LIB fltk REQUIRED)
find_library(FLTK_GL_LIB fltk_gl REQUIRED)
find_library(FLTK_IMAGES_LIB fltk_images REQUIRED)
find_library(FONTCONFIG_LIB fontconfig)
find_library(XFT_LIB Xft)
find_library(XRENDER_LIB Xrender)
find_library(XFIXES_LIB Xfixes)
find_library(XEXT_LIB Xext)
find_library(XCURSOR_LIB Xcursor)
find_library(XINERAMA_LIB Xinerama)
find_library(DL_LIB dl)

add_library(fltk::fltk UNKNOWN IMPORTED)
set(_fltk_deps X11::X11 Threads::Threads)
foreach(_l FONTCONFIG_LIB XFT_LIB XRENDER_LIB XFIXES_LIB XEXT_LIB XCURSOR_LIB XINERAMA_LIB DL_LIB)
  if(${_l})
    list(APPEND _fltk_deps ${${_l}})
  endif()
endforeach()
set_target_properties(fltk::fltk PROPERTIES
  IMPORTED_LOCATION ${FLTK_LIB}
  INTERFACE_INCLUDE_DIRECTORIES ${FLTK_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "${_fltk_deps}")
add_library(fltk::gl UNKNOWN IMPORTED)
set_target_properties(fltk::gl PROPERTIES
  IMPORTED_LOCATION ${FLTK_GL_LIB}
  INTERFACE_LINK_LIBRARIES "fltk::fltk;OpenGL::GL;OpenGL::GLU")
add_library(fltk::images UNKNOWN IMPORTED)
set_target_properties(fltk::images PROPERTIES
  IMPORTED_LOCATION ${FLTK_IMAGES_LIB}
  INTERFACE_LINK_LIBRARIES "fltk::fltk;PNG::PNG;JPEG::JPEG;ZLIB::ZLIB")

find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIB hpdf REQUIRED)
add_library(hpdf::hpdf UNKNOWN IMPORTED)
set_target_properties(hpdf::hpdf PROPERTIES
  IMPORTED_LOCATION ${HPDF_LIB}
  INTERFACE_INCLUDE_DIRECTORIES ${HPDF_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "PNG::PNG;ZLIB::ZLIB")

# One static library per source folder; every .cpp/.c/.S in the folder belongs to it.
function(viridane_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(_src)
    add_library(${name} STATIC ${_src})
    # Several files compiled as one: the toolkit's and the standard library's headers are read once
    # for the batch. A file's private helpers therefore need names of their own within the library.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# Built-in files: each .S of the target pulls its blobs in with .incbin from resources/ (and the
# system's fonts); a change to any of them rebuilds the blobs.
function(viridane_blobs target)
  file(GLOB _blob_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  file(GLOB_RECURSE _blob_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  foreach(_dir ${CMAKE_SOURCE_DIR}/resources ${ARGN})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:ASM>:-Wa,-I${_dir}>)
  endforeach()
  set_source_files_properties(${_blob_sources} PROPERTIES OBJECT_DEPENDS "${_blob_files}")
endfunction()

# The continuous model's solver: CVODE with its serial vectors and the dense and KLU sparse direct
# solvers. Debian's SUNDIALS CMake package names every Fortran and MPI module it was built with, so
# the libraries are found by hand. klu.h stands in the suitesparse folder of the system's headers.
find_path(SUNDIALS_INCLUDE_DIR cvode/cvode.h REQUIRED)
find_path(KLU_INCLUDE_DIR klu.h PATH_SUFFIXES suitesparse REQUIRED)
set(_sundials_libs)
foreach(_l sundials_cvode sundials_nvecserial sundials_sunmatrixdense sundials_sunmatrixsparse
    sundials_sunlinsoldense sundials_sunlinsolklu klu)
  find_library(_lib_${_l} ${_l} REQUIRED)
  list(APPEND _sundials_libs ${_lib_${_l}})
endforeach()
add_library(sundials::cvode INTERFACE IMPORTED)
set_target_properties(sundials::cvode PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SUNDIALS_INCLUDE_DIR};${KLU_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${_sundials_libs}")

# The XML parser under every reader of XML.
find_package(EXPAT REQUIRED)
