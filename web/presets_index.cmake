# Copies the repository's presets (*.json) into the site and writes their index, a JSON
# array of file names in name order, which the page reads. No presets: an empty index.
file(GLOB presets ${PRESETS}/*.json)
list(SORT presets)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(names "")
foreach(preset IN LISTS presets)
  get_filename_component(name ${preset} NAME)
  file(COPY ${preset} DESTINATION ${OUT})
  list(APPEND names "\"${name}\"")
endforeach()
list(JOIN names ", " joined)
file(WRITE ${OUT}/index.json "[${joined}]\n")
