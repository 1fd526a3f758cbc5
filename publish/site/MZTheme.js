// The icons of the catalogue tree (see MZWSTree.js).
var theme = {
  folder: 'folder.gif',
  folderOpen: 'folderopen.gif',
  page: 'page.gif'
};
