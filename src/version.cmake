# The version texts of the program file, one table for both platforms: on Windows the version
# resource of tarvin.exe, elsewhere a section of the ELF file (core/version_info.cpp). The
# version itself is the project's, set at the top CMakeLists.txt.
set(version_table
  CompanyName "Kelmar"
  FileDescription "Тарвин: учёт товара и продажи в магазине запчастей"
  FileVersion "${PROJECT_VERSION}"
  InternalName "tarvin"
  LegalCopyright "© Kelmar"
  OriginalFilename "tarvin${CMAKE_EXECUTABLE_SUFFIX}"
  ProductName "Тарвин"
  ProductVersion "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0"
)
set(TARVIN_VERSION_STRINGS "")
set(TARVIN_RC_VALUES "")
list(LENGTH version_table version_length)
math(EXPR version_last "${version_length} - 1")
foreach(i RANGE 0 ${version_last} 2)
  math(EXPR j "${i} + 1")
  list(GET version_table ${i} key)
  list(GET version_table ${j} value)
  string(APPEND TARVIN_VERSION_STRINGS [=[    "StringFileInfo\\041904E3\\]=] "${key}" [=[\0" "]=] "${value}" [=[\0" \]=] "\n")
  string(APPEND TARVIN_RC_VALUES "            VALUE \"${key}\", \"${value}\"\n")
endforeach()
string(APPEND TARVIN_VERSION_STRINGS "    /* end of the table */")
set(TARVIN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(core/tarvin_version.h.in ${TARVIN_GENERATED_DIR}/tarvin_version.h @ONLY)
configure_file(tarvin.rc.in ${TARVIN_GENERATED_DIR}/tarvin.rc @ONLY)
target_include_directories(tarvin_core PRIVATE ${TARVIN_GENERATED_DIR})
if(WIN32)
  target_link_libraries(tarvin_core PUBLIC version)
endif()
