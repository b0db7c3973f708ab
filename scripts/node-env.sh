# Sourced by the scripts (with $here set to the repository root). Tamrel's tools
# need Node.js 20 or newer; Debian 12 ships 18. When the system's node is missing
# or older, install-deps.sh unpacks a pinned Node into the build area, and this
# puts it first on PATH. A system Node 20 or newer is used as it is.
tamrel_node_version=20.20.2
tamrel_node_dir=${TAMREL_NODE_DIR:-$here/build/node-$tamrel_node_version}

# Major version of the node first on PATH, 0 when there is none or it says nothing useful.
tamrel_node_major() {
  local v
  v=$(node --version 2>/dev/null) || { echo 0; return; }
  v=${v#v}
  v=${v%%.*}
  [[ $v =~ ^[0-9]+$ ]] && echo "$v" || echo 0
}

tamrel_use_pinned_node() {
  [ "$(tamrel_node_major)" -lt 20 ] && [ -x "$tamrel_node_dir/bin/node" ] || return 0
  case ":$PATH:" in *":$tamrel_node_dir/bin:"*) ;; *) export PATH="$tamrel_node_dir/bin:$PATH" ;; esac
}
tamrel_use_pinned_node
