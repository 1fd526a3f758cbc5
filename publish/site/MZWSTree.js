// The catalogue tree of an exported web site.
//
// drawTree(id, title, menu, theme) fills the element `id` with `title` (HTML written
// by the exporter) and a tree of `menu`, an array of items
//   [null, caption, address, null, child item, child item, ...]
// Each item links to its address in the frame named by the page's <base target>. An
// item with children shows a folder icon that opens and closes them; `theme` names the
// icons. Captions are set as text, never as HTML.
function drawTree(id, title, menu, theme) {
  var root = document.getElementById(id);
  if (!root) {
    return;
  }
  var head = document.createElement('div');
  head.className = 'MenuTitle';
  head.innerHTML = title;
  root.appendChild(head);
  root.appendChild(mzTreeList(menu, theme, true));
}

// The children of an item: the arrays after its first four fields.
function mzTreeChildren(item) {
  var children = [];
  for (var i = 4; i < item.length; i++) {
    if (item[i] instanceof Array) {
      children.push(item[i]);
    }
  }
  return children;
}

function mzTreeIcon(source) {
  var icon = document.createElement('img');
  icon.src = source;
  icon.alt = '';
  icon.className = 'MenuIcon';
  return icon;
}

function mzTreeList(items, theme, shown) {
  var list = document.createElement('ul');
  list.className = 'MenuList';
  list.style.display = shown ? 'block' : 'none';
  for (var i = 0; i < items.length; i++) {
    if (items[i] instanceof Array) {
      list.appendChild(mzTreeItem(items[i], theme));
    }
  }
  return list;
}

function mzTreeItem(item, theme) {
  var entry = document.createElement('li');
  var children = mzTreeChildren(item);
  var link = document.createElement('a');
  link.href = item[2];
  link.appendChild(document.createTextNode(item[1]));
  if (children.length === 0) {
    entry.appendChild(mzTreeIcon(theme.page));
    entry.appendChild(link);
    return entry;
  }
  var icon = mzTreeIcon(theme.folder);
  icon.className = 'MenuIcon MenuToggle';
  var sublist = mzTreeList(children, theme, false);
  icon.onclick = function () {
    var open = sublist.style.display === 'none';
    sublist.style.display = open ? 'block' : 'none';
    icon.src = open ? theme.folderOpen : theme.folder;
    return false;
  };
  link.onclick = function () {
    sublist.style.display = 'block';
    icon.src = theme.folderOpen;
  };
  entry.appendChild(icon);
  entry.appendChild(link);
  entry.appendChild(sublist);
  return entry;
}
