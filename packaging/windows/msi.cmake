# CPack's External generator: turns the staged release folder into a per-machine MSI with wixl
# (Debian's msitools), from ulovant.wxs.in. Every staged file is one component whose key is the
# file, so Windows Installer tracks each by its path.

file(GLOB_RECURSE staged RELATIVE ${CPACK_TEMPORARY_DIRECTORY} LIST_DIRECTORIES false
     ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT staged)
if(NOT "ulovant.exe" IN_LIST staged)
  message(FATAL_ERROR "No ulovant.exe staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

# Names become MSI identifiers and XML text as they are, so only plain ones are accepted.
# wixl takes only paths relative to the .wxs file, which is written beside the staged folder.
file(RELATIVE_PATH staged_dir ${CPACK_TOPLEVEL_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY})
file(COPY ${CPACK_ULOVANT_MSI_ICON} DESTINATION ${CPACK_TOPLEVEL_DIRECTORY})
get_filename_component(ulovant_msi_icon ${CPACK_ULOVANT_MSI_ICON} NAME)

set(ulovant_msi_component_refs "")
set(folders "")
foreach(path IN LISTS staged)
  if(NOT path MATCHES "^([A-Za-z0-9_.+-]+/)?[A-Za-z0-9_.+-]+$")
    message(FATAL_ERROR "The MSI cannot take the staged file '${path}': one folder level of plain names only")
  endif()
  string(MAKE_C_IDENTIFIER "${path}" id)
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(name "${path}" NAME)
  set(component "            <Component Id=\"c_${id}\" Guid=\"*\" Win64=\"yes\"><File Id=\"f_${id}\" Name=\"${name}\" Source=\"${staged_dir}/${path}\" KeyPath=\"yes\"/></Component>\n")
  string(MAKE_C_IDENTIFIER "d_${folder}" folder_id)
  if(NOT folder_id IN_LIST folders)
    list(APPEND folders ${folder_id})
    set(files_${folder_id} "")
    set(name_${folder_id} "${folder}")
  endif()
  string(APPEND files_${folder_id} "${component}")
  string(APPEND ulovant_msi_component_refs "      <ComponentRef Id=\"c_${id}\"/>\n")
endforeach()

set(ulovant_msi_tree "")
foreach(folder_id IN LISTS folders)
  if(folder_id STREQUAL "d_")
    string(APPEND ulovant_msi_tree "${files_${folder_id}}")
  else()
    string(APPEND ulovant_msi_tree "          <Directory Id=\"${folder_id}\" Name=\"${name_${folder_id}}\">\n"
                                   "${files_${folder_id}}          </Directory>\n")
  endif()
endforeach()

set(wxs ${CPACK_TOPLEVEL_DIRECTORY}/ulovant.wxs)
set(msi ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ulovant.wxs.in ${wxs} @ONLY)
execute_process(COMMAND ${CPACK_ULOVANT_WIXL} --arch x64 -o ${msi} ${wxs}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl could not build the MSI (${result}):\n${output}")
endif()

# wixl's MajorUpgrade finds only older versions, and has no AllowSameVersionUpgrades: a rebuild at
# the same version would install beside the installed one. Its upgrade row is written again with
# the installed version's upper bound included (msidbUpgradeAttributesVersionMaxInclusive); as
# RemoveExistingProducts runs before anything is installed, the rebuild's files all replace the
# old ones whatever their file versions.
execute_process(COMMAND ${CPACK_ULOVANT_MSIINFO} export ${msi} Upgrade
                RESULT_VARIABLE result OUTPUT_VARIABLE upgrade_table ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msiinfo could not read the MSI's Upgrade table (${result}):\n${output}")
endif()
string(REPLACE "\r" "" upgrade_table "${upgrade_table}")
string(REGEX MATCH "\n(\\{[0-9A-F-]+\\})\t\t([0-9.]+)\t\t([0-9]+)\t\tWIX_UPGRADE_DETECTED\n" upgrade_row "${upgrade_table}")
if(NOT upgrade_row OR NOT CMAKE_MATCH_2 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "The MSI's Upgrade table is not what wixl wrote so far:\n${upgrade_table}")
endif()
math(EXPR attributes "${CMAKE_MATCH_3} | 0x200")
string(REPLACE "${upgrade_row}" "\n${CMAKE_MATCH_1}\t\t${CMAKE_MATCH_2}\t\t${attributes}\t\tWIX_UPGRADE_DETECTED\n"
       upgrade_table "${upgrade_table}")
string(REPLACE "\n" "\r\n" upgrade_table "${upgrade_table}")
set(idt_dir ${CPACK_TOPLEVEL_DIRECTORY}/idt)
file(REMOVE_RECURSE ${idt_dir})
file(WRITE ${idt_dir}/Upgrade.idt "${upgrade_table}")
execute_process(COMMAND ${CPACK_ULOVANT_MSIBUILD} ${msi} -i ${idt_dir}/Upgrade.idt
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild could not write the MSI's Upgrade table (${result}):\n${output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
